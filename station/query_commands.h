// SPDX-License-Identifier: MIT
// velnor-host discount | price | litres | bonus: one query export each, its
// result printed as one number. Without --wide a command calls the Byte-code
// export, with it the Integer-code one.
#pragma once

#include <cstdint>
#include <optional>

#include "station/command_arguments.h"
#include "station/command_scope.h"
#include "station/sale_terms.h"

namespace velnor::station {

struct QueryArgs {
  SaleTerms terms;
  long double quantity = 0;  // QTY; for litres the AMOUNT
  std::optional<long double> litresQuantity;  // litres --qty
  bool unrounded = false;                     // price --unrounded
  uint8_t ownPriceArg = 0;                    // price, litres --own-arg

  // CODE FUEL QTY|AMOUNT and the options of the four queries.
  static QueryArgs From(const CommandArguments& given);
};

// GetDiscountEx / GetDiscountEx2: the discount in percent.
int PrintDiscount(const QueryArgs& args, CommandScope& scope);
// GetDscPriceEx / GetDscPriceEx2: the price after the discount.
int PrintPrice(const QueryArgs& args, CommandScope& scope);
// GetLitreEx, GetLitreEx2 (--qty) / GetLitreEx3: the litres the amount buys.
int PrintLitres(const QueryArgs& args, CommandScope& scope);
// GetBonusEx / GetBonusEx2: the bonus litres.
int PrintBonus(const QueryArgs& args, CommandScope& scope);

}  // namespace velnor::station
