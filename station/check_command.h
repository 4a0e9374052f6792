// velnor-host check [FILE]: the rule check of a rule file against the
// station's host data, one finding per line.
#pragma once

#include <ostream>
#include <string>

#include "station/command_line.h"
#include "station/operator_context.h"

namespace velnor::station {

// Reads `command`'s FILE (UTF-8 as given; the station's cnf.INI when there
// is none) with the engine's loader, creating and changing no file, sorts
// the rules as the main configuration dialog shows them and prints to `out`
// one line per finding, "ошибка: правило 3: ...", then the counts or
// "Замечаний нет". Returns 1 when a finding is an error, else 0. A missing
// or unreadable file, a file that does not load and host data that cannot be
// had raise velnor::Exception.
int CheckRuleFile(OperatorContext& context, const Command& command, std::ostream& out);

}  // namespace velnor::station
