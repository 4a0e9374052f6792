// The bonus litres a sale earns.

#include "host/module_api.h"
#include "support/rounding.h"

namespace velnor {

long double BonusQuery(ModuleState& state, int32_t code, int32_t baseCode,
                       const std::string& fuel, long double quantity, const Variant& params) {
  quantity = RoundN(3, quantity);
  const uint8_t kind = Catalogue(state).FindByCode(baseCode).m_Kind;
  if (kind != pkRules && kind != pkRulesWithSubtypes) return 0;
  const CDiscountItem* row = state.currentRules.FindItem(code, fuel, quantity, params);
  return row && row->m_Type == dtLitre ? row->m_Value : 0;
}

}  // namespace velnor
