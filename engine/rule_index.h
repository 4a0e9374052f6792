// SPDX-License-Identifier: MIT
// An index over a rule list that chooses the rule the scan in list order
// chooses (highest score, ties to the earlier rule) while testing only the
// rules that can win: rules are grouped by payment position, sub-type (exact
// or wildcard) and fuel (exact or "ВСЕ"), the groups are visited from the
// highest score they can reach, and a group is left as soon as no later rule
// in it can beat the best one found.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/discount.h"
#include "engine/rule_query.h"

namespace velnor {

class RuleIndex {
public:
  using Rules = std::vector<std::unique_ptr<CDiscount>>;

  // Indexes `rules`, replacing what was indexed before. The index refers to
  // the rules and to their fuel and sub-type strings: it answers for them
  // until any rule or the list changes, and must be built again then.
  void Build(const Rules& rules);

  // The rule the scan would choose, in `best` (nullptr for none), with the
  // same sub-type boxes in the same order. False, having tested no rule, when
  // only the scan gives the scan's answer: a sale sub-type that is neither
  // Null nor an array holding a string at index 0 (comparisons that convert
  // or fail), an invalid moment, or a rule at the payment position whose
  // window time is invalid (the scan stops at it with an error).
  bool Find(const RuleQuery& query, const CDiscount*& best) const;

private:
  struct Candidate {
    const CDiscount* rule;
    uint32_t index;  // in the list: the tie-break
    int bound;       // the highest score this or a later candidate of its group can reach
  };
  using Group = std::vector<Candidate>;

  // A group: rules of one payment position, one sub-type (or any) and one
  // fuel (or any). The views point into the rules' own strings.
  struct Key {
    int32_t payment;
    bool anySubType;
    bool anyFuel;
    std::string_view subType;
    std::string_view fuel;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  struct Position {
    // A rule here has an invalid window time: the scan answers.
    bool scanOnly = false;
    // Rules whose sub-type condition is neither any sub-type nor a text
    // (SubTypeCondition): each is tested for every sale, in list order, as
    // the scan tests it.
    std::vector<Candidate> irregular;
  };

  std::unordered_map<Key, Group, KeyHash> groups_;
  std::unordered_map<int32_t, Position> positions_;
};

}  // namespace velnor
