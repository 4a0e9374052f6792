// SPDX-License-Identifier: MIT
// velnor-host demo [DIR]: lays out the demo station, runs its shift journal
// through the module as a cash desk does (for each sale the discount, the
// price, the litres for the amount and the bonus, then the sale record and the
// description the module recorded for it), closes the shift with a final
// SaveBonusTable and prints the bonus table. The rules are judged by the local
// clock, so the header names the moment of the shift.
#pragma once

#include <string>

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

struct DemoArgs {
  std::string directory;  // as given; empty: a new directory of its own

  static DemoArgs From(const CommandArguments& given);
};

// Lays the station out in the directory and loads the scope's module on it.
// Returns the exit status: 1 when a journal line failed (reported on stderr).
int RunDemo(const DemoArgs& args, CommandScope& scope);

}  // namespace velnor::station
