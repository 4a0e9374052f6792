// SPDX-License-Identifier: MIT
// A rule's threshold rows: one array, which the rules of a list whose rows
// are alike share (copied rules, one table for many fuels or contractors).
// Reads go to the shared array; a change first gives the rule an array of
// its own, so that no other rule sees it.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/discount_item.h"

namespace velnor {

class ThresholdRows {
public:
  using Rows = std::vector<CDiscountItem>;

  size_t size() const { return rows_ ? rows_->size() : 0; }
  bool empty() const { return size() == 0; }
  const CDiscountItem& operator[](size_t i) const { return (*rows_)[i]; }
  const CDiscountItem& front() const { return rows_->front(); }
  Rows::const_iterator begin() const { return rows_ ? rows_->cbegin() : Rows::const_iterator(); }
  Rows::const_iterator end() const { return rows_ ? rows_->cend() : Rows::const_iterator(); }

  // The rows to change: the rule's own array, copied first when it is shared.
  // A row read before stays valid until the rows change.
  Rows& Edit();

private:
  friend class ThresholdTables;
  std::shared_ptr<Rows> rows_;  // null: no rows
};

// The distinct row arrays of a rule list being loaded.
class ThresholdTables {
public:
  // Rows holding `rows`: an equal array met before, else a new one.
  ThresholdRows For(const ThresholdRows::Rows& rows);

private:
  std::string key_;
  // By the bytes of the values the rows hold (so that 0 and -0 differ).
  std::unordered_map<std::string, std::shared_ptr<ThresholdRows::Rows>> tables_;
};

}  // namespace velnor
