// SPDX-License-Identifier: MIT
// The discount in percent and the price per litre of a sale, asked of the
// rules in force.

#include "engine/sale_queries.h"
#include "host/module_api.h"

namespace velnor {

long double DiscountQuery(ModuleState& state, int32_t code, const std::string& fuel,
                          long double quantity, const Variant& params) {
  return SaleDiscount(state.currentRules, code, fuel, quantity, params);
}

long double PriceQuery(ModuleState& state, int32_t code, uint8_t ownPriceArg,
                       const std::string& fuel, long double quantity, const Variant& params) {
  return SalePrice(state.currentRules, code, ownPriceArg, fuel, quantity, params);
}

}  // namespace velnor
