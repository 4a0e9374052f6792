// SPDX-License-Identifier: MIT
#include "engine/discount.h"

#include <utility>

#include "engine/compare_time.h"

namespace velnor {

void CDiscount::SetItem(uint8_t type, long double level, long double value) {
  SetItemIn(m_Items.Edit(), type, level, value);
}

void CDiscount::SetItemIn(ThresholdRows::Rows& rows, uint8_t type, long double level, long double value) {
  for (CDiscountItem& row : rows) {
    if (row.m_Level == level) {
      row.m_Value = value;
      row.m_Type = type;
      return;
    }
  }
  rows.push_back(CDiscountItem{level, value, type});
}

void CDiscount::AddItem(uint8_t type, long double level, long double value) {
  m_Items.Edit().push_back(CDiscountItem{level, value, type});
}

const CDiscountItem* CDiscount::FindRow(long double quantity) const {
  long double best = 0;
  const CDiscountItem* result = nullptr;
  for (const CDiscountItem& row : m_Items) {
    if (quantity >= row.m_Level && row.m_Level >= best) {
      result = &row;
      best = row.m_Level;
    }
  }
  return result;
}

void CDiscount::SortItems() {
  // Rows shared with other rules are copied only when one moves.
  for (size_t i = 0; i < m_Items.size(); ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < m_Items.size(); ++j) {
      if (m_Items[j].m_Level < m_Items[smallest].m_Level) smallest = j;
    }
    if (smallest != i) {
      ThresholdRows::Rows& rows = m_Items.Edit();
      std::swap(rows[i], rows[smallest]);
    }
  }
}

namespace {

// Whether the minute of `t` lies in the daily window [begin, end): the end
// minute is outside, so windows that only touch share no minute. A window that
// begins and ends in the same minute holds none (such a rule never matches).
bool InWindow(TDateTime t, TDateTime begin, TDateTime end) {
  const bool fromBegin = CompareTime(t, begin) != TimeOrder::kEarlier;
  const bool beforeEnd = CompareTime(t, end) == TimeOrder::kEarlier;
  switch (CompareTime(begin, end)) {
    case TimeOrder::kEarlier: return fromBegin && beforeEnd;
    case TimeOrder::kLater: return fromBegin || beforeEnd;  // crosses midnight
    case TimeOrder::kSame: return false;
  }
  return false;
}

}  // namespace

bool CDiscount::WindowIsEmpty() const {
  return CompareTime(m_BegTime, m_EndTime) == TimeOrder::kSame;
}

bool CDiscount::HasWeekday() const { return (m_Days & kWeekdayBits) != 0; }

bool CDiscount::Overlaps(const CDiscount& other) const {
  const CDiscount& e = *this;
  const CDiscount& n = other;
  if (!n.m_Enabled || !e.m_Enabled) return false;
  if ((n.m_Days & e.m_Days) == 0 && !n.m_DayList.Intersects(e.m_DayList)) return false;
  // Two windows share a minute exactly when one holds the first minute of the
  // other; a window without minutes shares none.
  if (e.WindowIsEmpty() || n.WindowIsEmpty()) return false;
  return InWindow(n.m_BegTime, e.m_BegTime, e.m_EndTime) || InWindow(e.m_BegTime, n.m_BegTime, n.m_EndTime);
}

}  // namespace velnor
