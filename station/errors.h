// SPDX-License-Identifier: MIT
// The errors of velnor-host itself, with UTF-8 messages. Failures of the module
// and of the host objects it calls are velnor::Exception, whose message is
// CP1251 text.
#pragma once

#include <stdexcept>
#include <string>

namespace velnor::station {

// The command line or the station's files are wrong: exit status 2.
class UsageError : public std::runtime_error {
public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// A command could not be carried out: exit status 1.
class HostError : public std::runtime_error {
public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velnor::station
