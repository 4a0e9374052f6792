// The litres a sum of money buys, by payment kind.

#include "host/module_api.h"
#include "support/arithmetic.h"
#include "support/rounding.h"

namespace velnor {

long double LitreQuery(ModuleState& state, int32_t code, uint8_t ownPriceArg,
                       const std::string& fuel, long double amount,
                       std::optional<long double> quantity, const Variant& params) {
  amount = NormalizeAmount(amount);
  if (quantity) quantity = NormalizeAmount(*quantity);
  const HostContext& host = state.context;
  const char* name = fuel.empty() ? nullptr : fuel.c_str();
  switch (Catalogue(state).FindByCode(code).m_Kind) {
    case pkRules:
    case pkRulesWithSubtypes:
      return state.currentRules.GetLitres(code, fuel, amount, params, quantity.value_or(-1.0L));
    case pkOwnPrice:
      return host.hostOwnPrice ? DivideOrZero(amount, host.hostOwnPrice(name, code, ownPriceArg)) : 0;
    case pkNoDiscount:
      return host.hostPrice ? DivideOrZero(amount, host.hostPrice(name, 0)) : 0;
    default:
      return 0;
  }
}

}  // namespace velnor
