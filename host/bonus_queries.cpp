// SPDX-License-Identifier: MIT
// The bonus litres a sale earns, asked of the rules in force.

#include "engine/sale_queries.h"
#include "host/module_api.h"

namespace velnor {

long double BonusQuery(ModuleState& state, int32_t code, int32_t baseCode,
                       const std::string& fuel, long double quantity, const Variant& params) {
  return SaleBonus(state.currentRules, code, baseCode, fuel, quantity, params);
}

}  // namespace velnor
