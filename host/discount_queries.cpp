// The discount in percent and the price per litre of a sale, by payment kind.

#include "engine/price_rounding.h"
#include "host/module_api.h"
#include "support/rounding.h"

namespace velnor {

long double DiscountQuery(ModuleState& state, int32_t code, const std::string& fuel,
                          long double quantity, const Variant& params) {
  quantity = RoundN(3, quantity);
  const HostContext& host = state.context;
  switch (Catalogue(state).FindByCode(code).m_Kind) {
    case pkRules:
    case pkRulesWithSubtypes: {
      const CDiscountItem* row = state.currentRules.FindItem(code, fuel, quantity, params);
      return row && row->m_Type == dtPercent ? row->m_Value : 0;
    }
    case pkOwnPrice: {
      if (!host.hostPrice) return 0;
      const char* name = fuel.empty() ? nullptr : fuel.c_str();
      const long double base = host.hostPrice(name, 0);
      const long double own = host.hostPrice(name, static_cast<uint8_t>(code));
      // Without a base price there is nothing to measure a discount against.
      if (base == 0) return 0;
      return RoundN(1, (1 - own / base) * 100);
    }
    default:
      return 0;
  }
}

long double PriceQuery(ModuleState& state, int32_t code, uint8_t ownPriceArg,
                       const std::string& fuel, long double quantity, const Variant& params) {
  quantity = RoundN(3, quantity);
  const HostContext& host = state.context;
  const char* name = fuel.empty() ? nullptr : fuel.c_str();
  long double result = 0;
  switch (Catalogue(state).FindByCode(code).m_Kind) {
    case pkRules:
    case pkRulesWithSubtypes:
      result = state.currentRules.GetPrice(code, fuel, quantity, params);
      break;
    case pkOwnPrice:
      if (host.hostOwnPrice) result = host.hostOwnPrice(name, code, ownPriceArg);
      break;
    default:
      if (host.hostPrice) result = host.hostPrice(name, 0);
      break;
  }
  return PriceIsRounded(params) ? RoundN(2, result) : result;
}

}  // namespace velnor
