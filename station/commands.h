// The commands of velnor-host on a loaded module. Each prints its own output
// lines to `out`.
#pragma once

#include <exception>
#include <ostream>
#include <string>

#include "station/command_line.h"
#include "station/session.h"

namespace velnor::station {

struct OutputOptions {
  bool exact = false;  // numbers with 21 significant digits
};

// Any command but demo; failures raise (velnor::Exception from the module,
// UsageError, HostError). Returns the exit status: `run` gives 1 when one of
// its lines failed (each failure already reported), the others 0.
int ExecuteCommand(Session& session, const Command& command, const OutputOptions& output,
                   std::ostream& out);

// Prints "velnor-host: [where: ]<message in UTF-8>" to stderr and returns the
// exit status of the failure: 2 for a UsageError, 1 for anything else.
int ReportFailure(const std::exception_ptr& failure, const std::string& where = "");

// The sale parameters Variant of a command: Null, [S], or [S, True] (["",
// True] without a sub-type) for an unrounded price.
Variant SaleParams(const Command& command);

}  // namespace velnor::station
