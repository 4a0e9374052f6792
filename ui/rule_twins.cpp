// SPDX-License-Identifier: MIT
#include "ui/rule_twins.h"

#include <algorithm>
#include <string>

#include "support/check_list.h"

namespace velnor::ui {
namespace {

// What of a rule the comparison looks at, in the order it is compared. The
// texts are built once per rule: the pairing compares every rule of one list
// with many of the other.
struct RuleFace {
  // Builds the day rows and the threshold texts once, so that every later comparison of this rule
  // works on ready copies and not on the rule's own lists.
  explicit RuleFace(const CDiscount& rule) : rule(rule) {
    rule.m_DayList.ToCheckList(days);
    rule.ItemsToStrings(thresholds);
  }

  // Held by reference: a face is only valid while the rule it was built from lives, as in FacesOf
  // and RulesIdentical, where the faces end with the call.
  const CDiscount& rule;
  CCheckList days;
  std::vector<std::string> thresholds;
};

bool SameDays(const CCheckList& a, const CCheckList& b) {
  // The four-iterator std::equal gives false when the two lists differ in length, and it compares
  // the rows in their order. Dates count as equal when SameDay holds, together with equal ticks.
  return std::equal(a.m_Rows.begin(), a.m_Rows.end(), b.m_Rows.begin(), b.m_Rows.end(),
                    [](const CDateRow& x, const CDateRow& y) {
                      return x.m_Date.SameDay(y.m_Date) && x.m_Ticked == y.m_Ticked;
                    });
}

bool Identical(const RuleFace& l, const RuleFace& r) {
  const CDiscount& a = l.rule;
  const CDiscount& b = r.rule;
  return SameDays(l.days, r.days) && l.thresholds == r.thresholds &&
         a.m_Payment == b.m_Payment && a.m_Gsm == b.m_Gsm && a.m_BegTime == b.m_BegTime &&
         a.m_EndTime == b.m_EndTime && a.m_Days == b.m_Days && a.m_Enabled == b.m_Enabled &&
         a.m_DayList.m_Enabled == b.m_DayList.m_Enabled;
}

// One face per rule, in list order, so that face index i stands for rule i of the list.
std::vector<RuleFace> FacesOf(const CDiscountList& list) {
  std::vector<RuleFace> faces;
  faces.reserve(list.Rules().size());
  for (const auto& rule : list.Rules()) faces.emplace_back(*rule);
  return faces;
}

}  // namespace

bool RulesIdentical(const CDiscount& left, const CDiscount& right) {
  return Identical(RuleFace(left), RuleFace(right));
}

TwinMarks MarkTwinRules(const CDiscountList& current, const CDiscountList& fresh) {
  const std::vector<RuleFace> left = FacesOf(current);
  const std::vector<RuleFace> right = FacesOf(fresh);
  // Both flag vectors start all false, one flag per rule of each list.
  TwinMarks marks{std::vector<bool>(left.size()), std::vector<bool>(right.size())};
  for (size_t l = 0; l < left.size(); ++l) {
    for (size_t r = 0; r < right.size(); ++r) {
      // A fresh rule that is already paired is skipped. Example: current [A, A] and fresh [A]: the
      // first A takes fresh 0, the second finds it taken and stays false.
      if (!marks.fresh[r] && Identical(left[l], right[r])) {
        marks.current[l] = true;
        marks.fresh[r] = true;
        // Stops at the first partner, so each current rule marks at most one fresh rule.
        break;
      }
    }
  }
  return marks;
}

}  // namespace velnor::ui
