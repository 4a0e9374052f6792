// SPDX-License-Identifier: MIT
// How velnor-host reports a failure on stderr, and the exit status it gives.
#pragma once

#include <exception>
#include <string>

namespace velnor::station {

// Prints "velnor-host: [where: ]<message in UTF-8>" to stderr, after what
// stdout holds so far, and returns the exit status of the failure: 2 for a
// UsageError, 1 for anything else.
int ReportFailure(const std::exception_ptr& failure, const std::string& where = "");

}  // namespace velnor::station
