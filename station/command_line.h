// SPDX-License-Identifier: MIT
// The command line of velnor-host: the global options before the command, and
// the usage text, whose command list comes from the command table
// (command_table.h).
//
//   velnor-host [--station DIR] [--module PATH] [--exact] COMMAND [ARGS]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "station/command_table.h"

namespace velnor::station {

// The options before the command, in the order the usage text lists them.
const std::vector<CommandOption>& GlobalOptionTable();

struct GlobalOptions {
  std::optional<std::string> station;
  std::optional<std::string> module;
  bool exact = false;
  bool help = false;
  bool version = false;
  // --complete WORD...: the command line to complete (shell completion),
  // which is all that follows the option.
  std::optional<std::vector<std::string>> complete;
  std::vector<std::string> command;  // the command and its arguments
};

// Options stop at the first argument that is not one. Raises UsageError.
GlobalOptions ParseGlobalOptions(const std::vector<std::string>& arguments);

// The text of --help: the global options, then one entry per command, its
// syntax and what it does (the man page takes its option and command list
// from this text).
std::string UsageText();

}  // namespace velnor::station
