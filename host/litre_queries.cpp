// SPDX-License-Identifier: MIT
// The litres a sum of money buys, asked of the rules in force.

#include "engine/sale_queries.h"
#include "host/module_api.h"

namespace velnor {

long double LitreQuery(ModuleState& state, int32_t code, uint8_t ownPriceArg,
                       const std::string& fuel, long double amount,
                       std::optional<long double> quantity, const Variant& params) {
  return SaleLitres(state.currentRules, code, ownPriceArg, fuel, amount, quantity, params);
}

}  // namespace velnor
