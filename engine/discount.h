// SPDX-License-Identifier: MIT
// One discount rule: the conditions under which it applies (payment type and
// sub-type, fuel grade, weekdays, calendar days, daily window, enabled flag)
// and its threshold table. A rule owns its rows and its day list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/discount_item.h"
#include "engine/threshold_rows.h"
#include "engine/sale_record.h"
#include "engine/sub_type_condition.h"
#include "support/day_list.h"
#include "velnor7/datetime.h"
#include "velnor7/variant.h"

namespace velnor {

class CDiscount {
public:
  CDiscount() = default;
  CDiscount(const CDiscount&) = delete;
  CDiscount& operator=(const CDiscount&) = delete;

  // The fields the rule matching reads first come first, so that testing a
  // rule that does not apply touches as little memory as possible.

  // Position of the payment type in the host payment list (not its code).
  int32_t m_Payment = 0;
  uint8_t m_Days = 0;  // weekday bits, 255 = every day
  bool m_Enabled = true;
  // Sub-type condition: Null (any), or a one-element array holding the
  // sub-type or "ВСЕ". Unassigned until someone sets it. Read it through
  // SubType().
  Variant m_Params;
  // Fuel grade as the host spells it, or "ВСЕ".
  std::string m_Gsm;
  // The daily window; only hour and minute count.
  TDateTime m_BegTime = 0;
  TDateTime m_EndTime = 0;
  // The threshold table: a row found (FindRow) is valid until the rows change.
  ThresholdRows m_Items;
  CDayList m_DayList;

  // Sets the row of a level: the first row with exactly that level takes the
  // value and type, else a row is appended.
  void SetItem(uint8_t type, long double level, long double value);
  // Appends a row as given (loaders that keep rows unmerged).
  void AddItem(uint8_t type, long double level, long double value);
  // SetItem on an array of rows apart from a rule (a loader's).
  static void SetItemIn(ThresholdRows::Rows& rows, uint8_t type, long double level, long double value);
  // The row with the largest level not above the quantity (of equal levels the
  // later one); rows with a negative level never apply. nullptr when none does.
  const CDiscountItem* FindRow(long double quantity) const;
  // Rows in ascending level order (a selection sort: equal levels may change
  // their relative order, which FindRow's tie rule observes).
  void SortItems();
  // Whether the daily window begins and ends in the same minute, so that it
  // holds none and the rule never matches; raises for an invalid time.
  bool WindowIsEmpty() const;
  // Whether some weekday is switched on.
  bool HasWeekday() const;
  // Whether this rule and `other` can apply at the same moment: both enabled,
  // a common weekday or a day ticked in both day lists, and windows that share
  // a minute (windows that only touch do not overlap).
  bool Overlaps(const CDiscount& other) const;
  // The sub-type condition m_Params holds; it refers to m_Params, so it
  // answers until m_Params changes.
  SubTypeCondition SubType() const { return SubTypeCondition(m_Params); }

  // Matching: each test adds its part to `score` when it passes.
  // Sub-type (SubTypeCondition::Match): any sub-type +100, the sale's own
  // sub-type +200. A comparison that fails is reported in a box and counts as
  // met.
  bool MatchParams(const Variant& params, int& score) const;
  // Fuel: "ВСЕ" +10, the exact (case-sensitive) name +20.
  bool MatchFuel(const std::string& fuel, int& score) const;
  // Weekday +1, day list listed-and-on +2 (listed-and-off excludes), then the
  // daily window, both ends inclusive, to the minute.
  bool MatchTime(TDateTime moment, int& score) const;

  // Litres `amount` buys under this rule at base price `price`; thresholds are
  // measured in the litres each row's own discount yields for `quantity`.
  long double GetLitres(long double amount, long double quantity, long double price) const;
  // Describes the discount a finished sale received and hands it to `record`.
  void SaveDscInfo(const SaleRecord& sale, long double quantity, long double price,
                   const SaleRecorder& record) const;
  // The record of a sale no rule applied to: level 0, no description.
  static void SaveDscInfoDefault(const SaleRecord& sale, const SaleRecorder& record);

  // Threshold table as text lines ("1.00 = 5.00%"), one per row.
  void ItemsToStrings(std::vector<std::string>& strings) const;
  // Replaces the rows with those read from the lines; each line is rewritten
  // in its normal form or marked " : Error" / " : Exists".
  void ItemsFromStrings(std::vector<std::string>& strings);
};

}  // namespace velnor
