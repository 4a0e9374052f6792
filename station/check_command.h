// SPDX-License-Identifier: MIT
// velnor-host check [FILE]: the rule check of a rule file against the
// station's host data, one finding per line.
#pragma once

#include <optional>
#include <string>

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

struct CheckArgs {
  std::optional<std::string> file;  // CP1251; none: the station's cnf.INI

  static CheckArgs From(const CommandArguments& given);
};

// Checks the rule file with the engine's loader (CheckRuleFile: the rules in
// the file's order, as the module matches them, numbered as the main
// configuration dialog shows them), creating and changing no file and
// loading no module, and prints one line per finding, "ошибка: правило 3:
// ...", then the counts or "Замечаний нет". Returns 1 when a finding is an
// error, else 0. A missing or unreadable file, a file that does not load and
// host data that cannot be had raise velnor::Exception.
int CheckRuleFile(const CheckArgs& args, CommandScope& scope);

}  // namespace velnor::station
