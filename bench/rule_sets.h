// SPDX-License-Identifier: MIT
// Rule lists the benchmarks measure, shaped like the configurations of a
// station: every rule has three threshold rows and the default day list.
#pragma once

#include <string>

#include "engine/discount_list.h"

namespace velnor::bench {

// Fuel grade names (CP1251), five grades.
extern const char* const kFuels[5];
// Positions (and codes) of the host payment list the rules spread over.
inline constexpr int kPaymentTypes = 14;
// The contract payment type (kind 3: rules name a sub-type).
inline constexpr int kContractPayment = 8;

// The name of contractor `index` (CP1251).
std::string ContractorName(int index);

// Appends `count` rules spread over the 14 payment positions, the five grades
// and "ВСЕ"; the statement and contract positions (4, 8) name sub-types. With
// `allDay` every rule applies at any moment (00:00-23:59, every weekday);
// otherwise windows and weekdays vary from rule to rule.
void AppendSpreadRules(CDiscountList& list, int count, bool allDay);

// Appends `count` all-day rules on the contract payment position: contractor
// i / 5 with grade i % 5 (2,000 contractors x 5 grades for 10,000 rules).
void AppendContractRules(CDiscountList& list, int count);

}  // namespace velnor::bench
