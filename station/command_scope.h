// SPDX-License-Identifier: MIT
// What a bound command runs with. For a command line, main makes what the
// command's entry needs (command_table.h: Needs); the lines of `run` run with
// the run's own scope, its session loaded.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "station/operator_context.h"
#include "station/session.h"

namespace velnor::station {

struct OutputOptions {
  bool exact = false;  // numbers with 21 significant digits

  // A result in the general form, or with 21 significant digits.
  std::string Number(long double value) const;
};

struct CommandScope {
  std::ostream& out;  // the command's output lines (UTF-8)
  OutputOptions output = {};
  std::string module = {};        // Needs::kNothing: the module to load
  std::filesystem::path station = {};  // Needs::kStation, kModule: the station directory
  Session* session = nullptr;      // Needs::kModule, and every line of `run`
};

// The station's host data for an operator tool: beside the scope's session
// when it has one (its callbacks answer), else from the station directory
// alone, with no module loaded.
std::unique_ptr<OperatorContext> HostData(const CommandScope& scope);

}  // namespace velnor::station
