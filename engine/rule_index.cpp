// SPDX-License-Identifier: MIT
#include "engine/rule_index.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <string>

#include "engine/compare_time.h"
#include "engine/texts.h"

namespace velnor {
namespace {

// The string a sale's sub-type parameters hold at index 0; nullptr for Null
// and for anything whose comparison converts or raises.
const std::string* SaleSubTypeText(const Variant& params) {
  const Variant* first = ElementZero(params);
  return first && first->IsString() ? &first->StringRef() : nullptr;
}

// The most the moment can add to a rule's score; 0 when the rule matches at
// no moment.
int BestTimeScore(const CDiscount& rule) {
  if (!rule.m_Enabled || rule.WindowIsEmpty()) return 0;
  return (rule.HasWeekday() ? kScoreWeekday : 0) +
         (rule.m_DayList.HasTickedDay() ? kScoreDayListOn : 0);
}

// Whether a moment is one the matching can judge (the scan raises otherwise).
bool ValidMoment(TDateTime moment) {
  try {
    DayOfWeek(moment);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

size_t RuleIndex::KeyHash::operator()(const Key& key) const {
  const std::hash<std::string_view> text;
  size_t h = std::hash<int32_t>()(key.payment);
  h = h * 31 + (key.anySubType ? 1 : text(key.subType));
  h = h * 31 + (key.anyFuel ? 1 : text(key.fuel));
  return h;
}

void RuleIndex::Build(const Rules& rules) {
  groups_.clear();
  positions_.clear();
  for (size_t i = 0; i < rules.size(); ++i) {
    const CDiscount& rule = *rules[i];
    Position& position = positions_[rule.m_Payment];
    const auto index = static_cast<uint32_t>(i);
    int timeScore = 0;
    try {
      timeScore = BestTimeScore(rule);
    } catch (const std::exception&) {
      position.scanOnly = true;
      continue;
    }
    const SubTypeCondition condition = rule.SubType();
    const bool anySubType = condition.kind() == SubTypeCondition::Kind::kAny;
    const std::string* subType = condition.Name();
    if (!anySubType && !subType) {
      // Tested whatever its time score: its sub-type test may show a box.
      position.irregular.push_back({&rule, index, INT_MAX});
      continue;
    }
    if (timeScore == 0) continue;
    const bool anyFuel = rule.m_Gsm == kAllText;
    const Key key{rule.m_Payment, anySubType, anyFuel,
                  anySubType ? std::string_view() : std::string_view(*subType),
                  anyFuel ? std::string_view() : std::string_view(rule.m_Gsm)};
    const int score = (anySubType ? kScoreWildcardParams : kScoreExactParams) +
                      (anyFuel ? kScoreWildcardFuel : kScoreExactFuel) + timeScore;
    groups_[key].push_back({&rule, index, score});
  }
  // Each candidate's bound becomes the highest of its own and the later ones.
  for (auto& [key, group] : groups_) {
    int bound = 0;
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
      bound = std::max(bound, it->bound);
      it->bound = bound;
    }
  }
}

bool RuleIndex::Find(const RuleQuery& query, const CDiscount*& best) const {
  best = nullptr;
  if (!query.params.IsNull() && !SaleSubTypeText(query.params)) return false;
  if (!ValidMoment(query.moment)) return false;
  const auto position = positions_.find(query.position);
  if (position == positions_.end()) return true;
  if (position->second.scanOnly) return false;

  int bestScore = 0;
  uint32_t bestIndex = UINT32_MAX;
  // Whether a score at a list index beats the best so far (ties to the
  // earlier rule).
  const auto beats = [&](int score, uint32_t index) {
    return score > bestScore || (score == bestScore && index < bestIndex);
  };
  const auto test = [&](const Candidate& candidate) {
    int score = 0;
    if (RuleApplies(*candidate.rule, query, score) && beats(score, candidate.index)) {
      best = candidate.rule;
      bestScore = score;
      bestIndex = candidate.index;
    }
  };

  for (const Candidate& candidate : position->second.irregular) test(candidate);

  const std::string* subType = SaleSubTypeText(query.params);
  const std::string_view fuel = query.fuel;
  const Key keys[] = {
      {query.position, false, false, subType ? *subType : std::string_view(), fuel},
      {query.position, false, true, subType ? *subType : std::string_view(), {}},
      {query.position, true, false, {}, fuel},
      {query.position, true, true, {}, {}},
  };
  for (const Key& key : keys) {
    if (!key.anySubType && !subType) continue;
    const auto group = groups_.find(key);
    if (group == groups_.end()) continue;
    for (const Candidate& candidate : group->second) {
      if (!beats(candidate.bound, candidate.index)) break;
      test(candidate);
    }
  }
  return true;
}

}  // namespace velnor
