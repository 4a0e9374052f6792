// SPDX-License-Identifier: MIT
// velnor-host run FILE|-: the commands of a file (or stdin), one per line in
// the command line's own syntax (run_line.h), all on one loaded module.
#pragma once

#include <string>

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

struct RunArgs {
  std::string file;  // as given; "-" is stdin

  static RunArgs From(const CommandArguments& given);
};

// Runs each line's command on the scope's session, its output flushed after
// each line. A failing line (a usage error, a command the table refuses
// inside run, a failure of the command) is reported on stderr with its place,
// "FILE:LINE" ("stdin:LINE"), and the next line runs. Returns 1 when a line
// failed, else 0. A file that cannot be read raises UsageError.
int RunFile(const RunArgs& args, CommandScope& scope);

}  // namespace velnor::station
