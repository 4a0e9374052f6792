// SPDX-License-Identifier: MIT
// Which rules of the configuration in force have an identical counterpart in
// the new configuration: the main dialog draws rules without one in red.
#pragma once

#include <vector>

#include "engine/discount_list.h"

namespace velnor::ui {

// Same day list (dates in date order with their ticks, and whether it is in
// force), same threshold lines, payment, fuel, window, weekdays and enabled
// flag. The sub-payment (m_Params) does not count.
bool RulesIdentical(const CDiscount& left, const CDiscount& right);

// One flag per rule of each list. Each rule of `current`, in list order,
// pairs with the first rule of `fresh` that is identical to it and not yet
// paired; both are then matched. So of two identical rules on one side only
// the first can find a partner.
struct TwinMarks {
  std::vector<bool> current;
  std::vector<bool> fresh;
};
TwinMarks MarkTwinRules(const CDiscountList& current, const CDiscountList& fresh);

}  // namespace velnor::ui
