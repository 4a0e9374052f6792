// SPDX-License-Identifier: MIT
// velnor-host sale CODE FUEL VOLUME QTY AMOUNT [--ka N] [--sub S] [--wide]:
// records a sale with SaveDscInfoEx2 (SaveDscInfoEx3 with --wide) and prints
// "sale ok". The demo journal's lines are sales in this syntax.
#pragma once

#include <cstdint>

#include "station/command_arguments.h"
#include "station/command_scope.h"
#include "station/sale_terms.h"

namespace velnor::station {

struct SaleArgs {
  SaleTerms terms;
  long double volume = 0;
  long double quantity = 0;
  long double amount = 0;
  uint8_t kaArg = 0;

  static SaleArgs From(const CommandArguments& given);
};

int RecordSale(const SaleArgs& args, CommandScope& scope);

}  // namespace velnor::station
