// SPDX-License-Identifier: MIT
// The lines of a `run` file (and of the demo journal): one command per line,
// in the command line's own syntax.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velnor::station {

// Blank lines and lines whose first non-blank character is "#".
bool IsSkippedRunLine(std::string_view line);

// Splits at blanks (spaces and tabs). A double-quoted part may hold blanks;
// the quotes are removed and join the text around them ("a b"c is one
// argument, "" an empty one). An unterminated quote raises UsageError.
std::vector<std::string> SplitRunLine(std::string_view line);

}  // namespace velnor::station
