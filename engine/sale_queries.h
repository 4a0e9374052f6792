// SPDX-License-Identifier: MIT
// The answers to a cash desk's questions about one sale, for any rule list:
// the exports ask them of the rules in force, the sales forecast of the rules
// in force and of a staged configuration. The payment kind of the sale's code
// (the catalogue of the list's host context) decides where each answer comes
// from: the rule list (kinds 0 and 3), the host's prices (kind 1), or the base
// price alone (kind 2, unknown codes, any other kind).
//
// Every query judges the sale at the host context's moment. Each raises
// velnor::Exception when the context has no payment catalogue yet, and passes
// on a host callback's exception; failures of the rule matching are shown in
// its message box and give the neutral answer (no rule). One thread at a
// time, as for the list itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/discount_list.h"
#include "velnor7/variant.h"

namespace velnor {

// Discount in percent (5 = 5 %): a percent row's value for kinds 0 and 3;
// for kind 1 the host's price for the code measured against its base price,
// to one decimal; 0 otherwise. The quantity is taken to 3 decimals first.
long double SaleDiscount(const CDiscountList& rules, int32_t code, const std::string& fuel,
                         long double quantity, const Variant& params);

// Price per litre: the rule list's price for kinds 0 and 3, the host's own
// price (HostOwnPrice with `ownPriceArg`) for kind 1, the base price
// otherwise; 0 without the callback it needs. Rounded to 2 decimals unless
// `params` asks otherwise (PriceIsRounded); raises for `params` that are
// neither Null nor an array.
long double SalePrice(const CDiscountList& rules, int32_t code, uint8_t ownPriceArg,
                      const std::string& fuel, long double quantity, const Variant& params);

// Litres `amount` buys (unrounded): the rule list's litres for kinds 0 and 3,
// the amount divided by the own price (kind 1) or the base price (kind 2); 0
// without the callback it needs or for a zero price. Amount and quantity are
// normalised (NormalizeAmount) first; without a quantity the thresholds are
// compared with the amount.
long double SaleLitres(const CDiscountList& rules, int32_t code, uint8_t ownPriceArg,
                       const std::string& fuel, long double amount,
                       std::optional<long double> quantity, const Variant& params);

// Bonus litres of a bonus row for kinds 0 and 3, else 0. The catalogue is
// asked with `baseCode` (the host's code mod 100), the rule list with `code`.
long double SaleBonus(const CDiscountList& rules, int32_t code, int32_t baseCode,
                      const std::string& fuel, long double quantity, const Variant& params);

}  // namespace velnor
