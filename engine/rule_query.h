// SPDX-License-Identifier: MIT
// One sale as the rule matching sees it, and the test of one rule against it.
// The scan and the index both choose with RuleApplies, so they score every rule
// alike.
#pragma once

#include <string>

#include "engine/discount.h"
#include "velnor7/datetime.h"
#include "velnor7/variant.h"

namespace velnor {

// The parts of a rule's score: the highest score wins. The exact sub-type
// outweighs every wildcard sub-type, then the exact fuel the wildcard fuel,
// then a day-list hit (2) a weekday hit (1).
enum RuleScore : int {
  kScoreWildcardParams = 100,
  kScoreExactParams = 200,
  kScoreWildcardFuel = 10,
  kScoreExactFuel = 20,
  kScoreWeekday = 1,
  kScoreDayListOn = 2,
};

struct RuleQuery {
  int position;             // of the payment type in the host payment list
  TDateTime moment;         // the moment the sale is judged at
  const std::string& fuel;  // as the host spells it
  const Variant& params;    // Null or [sub-type, ...]
};

// Whether `rule` applies to the sale, testing in this order and stopping at
// the first that fails: payment position, sub-type, fuel, enabled, weekday /
// day list / window, score > 0. `score` collects the parts of the tests that
// passed. A failing sub-type comparison shows its box (and counts as met);
// an invalid moment or window time raises.
bool RuleApplies(const CDiscount& rule, const RuleQuery& query, int& score);

}  // namespace velnor
