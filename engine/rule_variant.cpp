// SPDX-License-Identifier: MIT
// The rule list in the Variant form the host exchanges at start-up: one array
// per rule [payment, fuel, begin, end, enabled, rows, weekdays, day list,
// sub-type], where the last three may be missing.

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/compare_time.h"
#include "engine/discount_list.h"
#include "engine/shared_variants.h"

namespace velnor {
namespace {

enum RuleElement {
  kPayment = 0,
  kFuel = 1,
  kBegin = 2,
  kEnd = 3,
  kEnabled = 4,
  kRows = 5,
  kDays = 6,
  kDayList = 7,
  kParams = 8,
};

Variant RowsToVariant(const CDiscount& rule) {
  Variant rows = Variant::Array(0, static_cast<int>(rule.m_Items.size()) - 1);
  for (size_t j = 0; j < rule.m_Items.size(); ++j) {
    const CDiscountItem& row = rule.m_Items[j];
    Variant& element = rows[static_cast<int>(j)];
    element = Variant::Array(0, 2);
    element[0] = Variant(row.m_Level);
    element[1] = Variant(row.m_Value);
    element[2] = Variant(int32_t{row.m_Type});
  }
  return rows;
}

bool SameDayList(const CDayList& a, const CDayList& b) {
  if (a.m_Enabled != b.m_Enabled || a.m_Dates.size() != b.m_Dates.size()) return false;
  for (size_t i = 0; i < a.m_Dates.size(); ++i) {
    const CDate& x = a.m_Dates[i];
    const CDate& y = b.m_Dates[i];
    if (!x.SameDay(y) || x.m_Checked != y.m_Checked) return false;
  }
  return true;
}

// Most rules of a list carry the same day list (the default one): a day list
// equal to the previous rule's shares its Variant, not built anew.
class DayListVariants {
public:
  Variant For(const CDayList& list) {
    if (!last_ || !SameDayList(*last_, list)) {
      variant_ = list.ToVariant();
      last_ = &list;
    }
    return variant_;
  }

private:
  const CDayList* last_ = nullptr;
  Variant variant_;
};

Variant FuelName(const std::string& fuel) { return Variant(fuel); }

// Rules of a list often carry the same threshold rows (copied rules, one
// table for many fuels): rows that read back alike share one Variant. They
// are told apart by the bytes the Variant form holds of them.
class RowsVariants {
public:
  const Variant& For(const CDiscount& rule) {
    key_.clear();
    for (const CDiscountItem& row : rule.m_Items) {
      Append(static_cast<double>(row.m_Level));
      Append(static_cast<double>(row.m_Value));
      Append(int32_t{row.m_Type});
    }
    auto [entry, added] = made_.try_emplace(key_);
    if (added) entry->second = RowsToVariant(rule);
    return entry->second;
  }

private:
  template <class Number>
  void Append(Number number) {
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    key_.append(bytes, sizeof number);
  }

  std::string key_;
  std::unordered_map<std::string, Variant> made_;
};

// Arrays are filled element by element, so that their parts move into them
// instead of being copied; the sub-type condition is shared with the rule.
Variant RuleToVariant(const CDiscount& rule, DayListVariants& dayLists, RowsVariants& rows,
                      SharedVariants& fuels) {
  Variant element = Variant::Array(0, kParams);
  element[kPayment] = Variant(rule.m_Payment);
  element[kFuel] = fuels.For(rule.m_Gsm);
  element[kBegin] = Variant::FromDate(rule.m_BegTime);
  element[kEnd] = Variant::FromDate(rule.m_EndTime);
  element[kEnabled] = Variant(rule.m_Enabled);
  element[kRows] = rows.For(rule);
  element[kDays] = Variant(int32_t{rule.m_Days});
  element[kDayList] = dayLists.For(rule.m_DayList);
  element[kParams] = rule.m_Params;
  return element;
}

}  // namespace

Variant CDiscountList::ToVariant() const {
  Variant rules = Variant::Array(0, Count() - 1);
  DayListVariants dayLists;
  RowsVariants rows;
  SharedVariants fuels(FuelName);
  for (int i = 0; i < Count(); ++i) {
    rules[i] = RuleToVariant(*m_Discount[static_cast<size_t>(i)], dayLists, rows, fuels);
  }
  return rules;
}

void CDiscountList::FromVariant(const Variant& rules) {
  Clear();
  ThresholdTables tables;
  ThresholdRows::Rows items;
  for (const Variant& element : rules.Elements()) {
    auto rule = std::make_unique<CDiscount>();
    rule->m_Payment = element[kPayment].ToInt32();
    rule->m_Gsm = element[kFuel].ToString();
    rule->m_BegTime = static_cast<TDateTime>(element[kBegin].ToDouble());
    rule->m_EndTime = static_cast<TDateTime>(element[kEnd].ToDouble());
    rule->m_Enabled = element[kEnabled].ToBool();
    items.clear();
    for (const Variant& row : element[kRows].Elements()) {
      items.push_back(CDiscountItem{row[0].ToDouble(), row[1].ToDouble(),
                                    static_cast<uint8_t>(row[2].ToInt64())});
    }
    rule->m_Items = tables.For(items);
    const int last = element.HighBound();
    rule->m_Days = last >= kDays ? static_cast<uint8_t>(element[kDays].ToInt64()) : kAllWeekdays;
    if (last >= kDayList) rule->m_DayList.FromVariant(element[kDayList]);
    if (last >= kParams) rule->m_Params = element[kParams];
    Append(std::move(rule));
  }
}

}  // namespace velnor
