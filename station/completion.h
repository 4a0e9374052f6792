// SPDX-License-Identifier: MIT
// Completion of velnor-host's command line for the shell: what may stand
// where the cursor is, read from the global options and the command table,
// so that the completion knows every command and option the program does.
// The bash completion (station/velnor-host.bash) asks for it with
// `velnor-host --complete WORD...`.
#pragma once

#include <string>
#include <vector>

namespace velnor::station {

// `words` is the command line up to the word being completed, which is the
// last (words[0] the program). The candidates that begin with that word:
// global options and command names before the command, the second word of
// an office command, a command's options not yet given, and the words a
// positional argument takes literally ("settle", "keep", "drop"). None where
// a value goes (a directory, a file, a number): the shell completes file
// names there.
std::vector<std::string> CompletionsFor(const std::vector<std::string>& words);

}  // namespace velnor::station
