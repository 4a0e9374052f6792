// SPDX-License-Identifier: MIT
// velnor-host totals | close-shift SHIFT [--final]: the sale totals of the
// shift in the registry, and the close of a shift into the bonus table.
#pragma once

#include <cstdint>

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

// One line per sale total in the registry: its record name, then the litres
// sold, the bonus litres and the money ("-" for a figure it lacks).
int PrintTotals(const NoArgs& args, CommandScope& scope);

struct CloseShiftArgs {
  int32_t shift = 0;
  bool final = false;

  static CloseShiftArgs From(const CommandArguments& given);
};

// SaveBonusTable into the station database's bonus table, then that shift's
// rows. The rows are printed also when the module reports totals it could not
// transfer, so the operator sees what did reach the table; the module's
// failure then raises.
int CloseShift(const CloseShiftArgs& args, CommandScope& scope);

}  // namespace velnor::station
