// SPDX-License-Identifier: MIT
#include "engine/sale_queries.h"

#include "engine/price_rounding.h"
#include "support/arithmetic.h"
#include "support/payment_catalogue.h"
#include "support/rounding.h"

namespace velnor {

namespace {

// Every query branches on this kind, looked up afresh on each call in the payment catalogue of the
// list's own host context.
uint8_t KindOf(const CDiscountList& rules, int32_t code) {
  return rules.Host().Catalogue().FindByCode(code).m_Kind;
}

// The host callbacks take the empty fuel name as no text at all.
const char* FuelText(const std::string& fuel) { return fuel.empty() ? nullptr : fuel.c_str(); }

}  // namespace

long double SaleDiscount(const CDiscountList& rules, int32_t code, const std::string& fuel,
                         long double quantity, const Variant& params) {
  // Thresholds are matched at 3 decimals, so a quantity such as 10.0004 is looked up as 10.000.
  quantity = RoundN(3, quantity);
  const HostContext& host = rules.Host();
  switch (KindOf(rules, code)) {
    case pkRules:
    case pkRulesWithSubtypes: {
      const CDiscountItem* row = rules.FindItem(code, fuel, quantity, params);
      // A matching row of another type, such as a litre bonus row, counts as no discount here,
      // just as a missing row does.
      return row && row->m_Type == dtPercent ? row->m_Value : 0;
    }
    case pkOwnPrice: {
      if (!host.hostPrice) return 0;
      const long double base = host.hostPrice(FuelText(fuel), 0);
      // The base price is asked with 0 and the own price with the code narrowed to a byte.
      const long double own = host.hostPrice(FuelText(fuel), static_cast<uint8_t>(code));
      // Without a base price there is nothing to measure a discount against.
      if (base == 0) return 0;
      // Example: a base price of 50 and an own price of 47.5 give (1 - 0.95) * 100 = 5.0 percent.
      return RoundN(1, (1 - own / base) * 100);
    }
    default:
      return 0;
  }
}

long double SalePrice(const CDiscountList& rules, int32_t code, uint8_t ownPriceArg,
                      const std::string& fuel, long double quantity, const Variant& params) {
  quantity = RoundN(3, quantity);
  const HostContext& host = rules.Host();
  long double result = 0;
  switch (KindOf(rules, code)) {
    case pkRules:
    case pkRulesWithSubtypes:
      result = rules.GetPrice(code, fuel, quantity, params);
      break;
    case pkOwnPrice:
      if (host.hostOwnPrice) result = host.hostOwnPrice(FuelText(fuel), code, ownPriceArg);
      break;
    default:
      // Kind 2, unknown codes and any other kind all fall back to the base price.
      if (host.hostPrice) result = host.hostPrice(FuelText(fuel), 0);
      break;
  }
  // The rounding also covers the 0 given when a callback is missing.
  return PriceIsRounded(params) ? RoundN(2, result) : result;
}

long double SaleLitres(const CDiscountList& rules, int32_t code, uint8_t ownPriceArg,
                       const std::string& fuel, long double amount,
                       std::optional<long double> quantity, const Variant& params) {
  amount = NormalizeAmount(amount);
  if (quantity) quantity = NormalizeAmount(*quantity);
  const HostContext& host = rules.Host();
  switch (KindOf(rules, code)) {
    case pkRules:
    case pkRulesWithSubtypes:
      // Without a quantity, -1 is passed to GetLitres.
      return rules.GetLitres(code, fuel, amount, params, quantity.value_or(-1.0L));
    case pkOwnPrice:
      // Example: an amount of 100 at a price of 50 gives 2 litres. DivideOrZero gives 0 for a zero
      // price.
      return host.hostOwnPrice
                 ? DivideOrZero(amount, host.hostOwnPrice(FuelText(fuel), code, ownPriceArg))
                 : 0;
    case pkNoDiscount:
      return host.hostPrice ? DivideOrZero(amount, host.hostPrice(FuelText(fuel), 0)) : 0;
    // Unlike SalePrice, only pkNoDiscount divides by the base price here; every other kind gives
    // 0.
    default:
      return 0;
  }
}

long double SaleBonus(const CDiscountList& rules, int32_t code, int32_t baseCode,
                      const std::string& fuel, long double quantity, const Variant& params) {
  quantity = RoundN(3, quantity);
  // The kind is judged by `baseCode`, but the row is looked up by the full `code`.
  const uint8_t kind = KindOf(rules, baseCode);
  if (kind != pkRules && kind != pkRulesWithSubtypes) return 0;
  const CDiscountItem* row = rules.FindItem(code, fuel, quantity, params);
  return row && row->m_Type == dtLitre ? row->m_Value : 0;
}

}  // namespace velnor
