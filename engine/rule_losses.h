// SPDX-License-Identifier: MIT
// Where one rule of a list takes another's place: the minutes and days on
// which both apply and the list's own matching chooses the other. The rule
// check reports these; the rule file's order decides ties, as it does for
// the module.
#pragma once

#include <bitset>
#include <utility>
#include <vector>

#include "engine/discount_list.h"
#include "velnor7/datetime.h"

namespace velnor {

inline constexpr int kMinutesPerDay = 24 * 60;
// The minutes of a day, 00:00 = bit 0.
using DayMinutes = std::bitset<kMinutesPerDay>;

// A day the matching is asked on.
struct JudgedDay {
  TDateTime date;  // midnight
  // A day list of one of the rules decides the day and month; otherwise the
  // day stands for every day of its weekday that none of them decides.
  bool listed;
};

struct RuleLoss {
  int loser = 0;   // list positions
  int winner = 0;
  // The matching chooses the loser nowhere: wherever it applies, another
  // rule (this winner or the winner of another loss of it) is chosen.
  bool whole = false;
  // Where the winner is chosen although the loser applies: the minutes, with
  // the days that have exactly these minutes, in day order.
  std::vector<std::pair<DayMinutes, std::vector<JudgedDay>>> where;
};

// The losses among the rules of `rules` that `judged` marks (by position),
// ordered by loser, then winner. Rules of one payment position, fuel and
// sub-type condition (as the conflict test of Store compares them) are
// judged together from the context's date on: each day and month that one
// of their day lists decides, on each weekday it falls on in the years to
// come (its first date on that weekday), and one other day of each weekday
// (the matching reads a date only through its day, month and weekday), at
// every minute of those days: RuleApplies says which of them apply, and
// where two or more do, FindRule, with the context's test clock set to that
// minute, says which the module chooses. The matching reads a time only to
// the minute and only against window ends, so it is asked once for each
// stretch of minutes in which no window of the rules begins or ends.
// The marked rules must have a readable sub-type condition and a payment
// position of `payments` (the host payment list) that is the first with its
// code. A context without a payment list holds `payments` meanwhile. Boxes
// the matching shows meanwhile (rules of other sub-types whose condition it
// cannot read) are not shown: the matching reports those sale by sale.
// Raises velnor::Exception for what the matching raises.
std::vector<RuleLoss> FindRuleLosses(const CDiscountList& rules, HostPaymentList& payments,
                                     const std::vector<bool>& judged);

}  // namespace velnor
