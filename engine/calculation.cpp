// SPDX-License-Identifier: MIT
// Prices, litres and sale descriptions under the best matching rule. A row's
// discount makes the fuel free at most: its price is never below 0. A zero
// divisor (a base price of 0, a row that leaves no price) yields 0 and never
// an infinity.

#include <cmath>
#include <string>

#include "engine/discount_list.h"
#include "engine/price_rounding.h"
#include "support/arithmetic.h"
#include "support/rounding.h"
#include "velnor7/format.h"

namespace velnor {
namespace {

// What remains of a price after a discount, or 0 when the discount is worth
// the whole price or more (also +0 for a -0 result).
long double NotBelowZero(long double price) { return price > 0 ? price : 0; }

// The litres `money` buys at the price one row leaves. A row that leaves no
// price buys no litres, so it never reaches a threshold of its own.
long double RowLitres(long double money, const CDiscountItem& row, long double price) {
  switch (row.m_Type) {
    case dtPercent:
      return DivideOrZero(money, RoundN(2, NotBelowZero(price * (1 - row.m_Value / 100))));
    case dtMoney: return DivideOrZero(money, NotBelowZero(price - row.m_Value));
    default: return DivideOrZero(money, price);
  }
}

// The litres dispensed beyond what the amount pays at the base price; 0 when
// the sale paid the base price to the cent.
long double BonusLitres(long double price, long double volume, long double amount) {
  if (price == 0) return 0;
  if (std::fabs(price * volume - amount) < 0.01L || std::fabs(amount / price - volume) < 0.01L)
    return 0;
  return DivideOrZero(price * volume - amount, price);
}

}  // namespace

bool PriceIsRounded(const Variant& params) {
  if (params.IsNull()) return true;
  if (params.HighBound() == 0) return true;
  return VarEquals(params[1], false);
}

long double CDiscountList::FuelPrice(const std::string& fuel) const {
  if (!host_.hostPrice) return 1.0L;
  return host_.hostPrice(fuel.empty() ? nullptr : fuel.c_str(), 0);
}

long double CDiscountList::GetPrice(int32_t paymentCode, const std::string& fuel,
                                    long double quantity, const Variant& params) const {
  const CDiscount* rule = FindRule(paymentCode, fuel, params);
  if (!rule) return FuelPrice(fuel);
  const CDiscountItem* row = rule->FindRow(quantity);
  const long double price = FuelPrice(fuel);
  if (!row) return PriceIsRounded(params) ? RoundN(2, price) : price;
  switch (row->m_Type) {
    case dtPercent: return NotBelowZero(price * (1 - row->m_Value / 100));
    case dtMoney: return NotBelowZero(price - row->m_Value);
    default: return price;
  }
}

long double CDiscountList::GetLitres(int32_t paymentCode, const std::string& fuel,
                                     long double amount, const Variant& params,
                                     long double quantity) const {
  if (quantity < 0) quantity = amount;
  const long double price = FuelPrice(fuel);
  const CDiscount* rule = FindRule(paymentCode, fuel, params);
  if (!rule) return DivideOrZero(amount, price);
  return rule->GetLitres(amount, quantity, price);
}

long double CDiscount::GetLitres(long double amount, long double quantity, long double price) const {
  long double result = 0;
  long double bestLevel = -1;
  for (const CDiscountItem& row : m_Items) {
    const long double litres = RowLitres(quantity, row, price);
    if (row.m_Level <= litres && result < litres) {
      result = RowLitres(amount, row, price);
      bestLevel = row.m_Level;
    }
  }
  return bestLevel < 0 ? DivideOrZero(amount, price) : result;
}

void CDiscountList::SaveDscInfo(int32_t paymentCode, const std::string& fuel, long double volume,
                                long double quantity, long double amount, const Variant& params,
                                bool flag, const SaleRecorder& record) const {
  const CDiscount* rule = FindRule(paymentCode, fuel, params);
  const long double price = FuelPrice(fuel);
  SaleRecord sale;
  sale.code = paymentCode;
  sale.params = params;
  sale.fuel = fuel;
  sale.volume = volume;
  sale.discountLitres = BonusLitres(price, volume, amount);
  sale.amount = amount;
  sale.ka = flag;
  if (rule) {
    rule->SaveDscInfo(sale, quantity, price, record);
  } else {
    CDiscount::SaveDscInfoDefault(sale, record);
  }
}

void CDiscount::SaveDscInfoDefault(const SaleRecord& sale, const SaleRecorder& record) {
  SaleRecord undescribed = sale;
  undescribed.text.clear();
  undescribed.level = 0;
  record(undescribed);
}

void CDiscount::SaveDscInfo(const SaleRecord& sale, long double quantity, long double price,
                            const SaleRecorder& record) const {
  SaleRecord described = sale;
  std::string& text = described.text;
  long double& level = described.level;
  const long double volume = sale.volume;
  for (const CDiscountItem& row : m_Items) {
    if (row.m_Level < level || row.m_Level > quantity) continue;
    switch (row.m_Type) {
      case dtPercent:
        if (volume >= row.m_Level || volume >= (1 - row.m_Value / 100) * quantity) {
          text = Format("%1.1f", {row.m_Value}) + "%";
          level = row.m_Level;
        }
        break;
      case dtMoney:
        // The share is m_Value / price, not (price - m_Value) / price. With no
        // base price the share is infinite (or undefined) and never reached.
        if (volume >= row.m_Level || volume >= row.m_Value / price * quantity) {
          text = Format("%1.2f", {row.m_Value}) + "р";
          level = row.m_Level;
        }
        break;
      case dtLitre:
        if (volume - row.m_Value >= row.m_Level) {
          text = Format("%1.0f", {row.m_Value}) + "л";
          level = row.m_Level;
        }
        if (quantity < volume && volume < quantity + row.m_Value) {
          text = Format("%1.1f", {row.m_Value}) + "л";
          level = row.m_Level;
        }
        break;
      default:
        break;
    }
  }
  record(described);
}

}  // namespace velnor
