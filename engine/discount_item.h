// SPDX-License-Identifier: MIT
// One threshold row of a discount rule: from m_Level upward the rule grants
// m_Value in the unit m_Type names.
#pragma once

#include <cstdint>

namespace velnor {

// Row type codes. Other codes can come from a file; they stay in the rule and
// count as dtLitre for prices and litres, and as nothing for bonuses and sale
// descriptions.
enum : uint8_t {
  dtLitre = 0,    // bonus litres; the price is not reduced
  dtPercent = 1,  // percentage off the base price
  dtMoney = 2,    // money off the base price per litre
};

struct CDiscountItem {
  long double m_Level = 0;
  long double m_Value = 0;
  uint8_t m_Type = 0;
};

}  // namespace velnor
