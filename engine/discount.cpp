#include "engine/discount.h"

#include <utility>

#include "engine/compare_time.h"
#include "engine/texts.h"

namespace velnor {

void CDiscount::SetItem(uint8_t type, long double level, long double value) {
  for (const auto& row : m_Items) {
    if (row->m_Level == level) {
      row->m_Value = value;
      row->m_Type = type;
      return;
    }
  }
  AddItem(type, level, value);
}

void CDiscount::AddItem(uint8_t type, long double level, long double value) {
  m_Items.push_back(std::make_unique<CDiscountItem>(CDiscountItem{level, value, type}));
}

CDiscountItem* CDiscount::FindRow(long double quantity) const {
  long double best = 0;
  CDiscountItem* result = nullptr;
  for (const auto& row : m_Items) {
    if (quantity >= row->m_Level && row->m_Level >= best) {
      result = row.get();
      best = row->m_Level;
    }
  }
  return result;
}

void CDiscount::SortItems() {
  for (size_t i = 0; i < m_Items.size(); ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < m_Items.size(); ++j) {
      if (m_Items[j]->m_Level < m_Items[smallest]->m_Level) smallest = j;
    }
    if (smallest != i) std::swap(m_Items[i], m_Items[smallest]);
  }
}

bool CDiscount::Overlaps(const CDiscount& other) const {
  const CDiscount& e = *this;
  const CDiscount& n = other;
  if (!n.m_Enabled || !e.m_Enabled) return false;
  if ((n.m_Days & e.m_Days) == 0 && !n.m_DayList.Intersects(e.m_DayList)) return false;
  const auto earlier = [](TDateTime a, TDateTime b) { return CompareTime(a, b) == 1; };
  const auto later = [](TDateTime a, TDateTime b) { return CompareTime(a, b) == 2; };
  const TDateTime eb = e.m_BegTime, ee = e.m_EndTime, nb = n.m_BegTime, ne = n.m_EndTime;
  if (earlier(eb, ee)) {
    return (!later(eb, nb) && later(ee, nb)) ||   // N starts inside E
           (earlier(eb, ne) && !earlier(ee, ne)) ||  // N ends inside E
           (later(eb, nb) && earlier(ee, ne));       // N contains E
  }
  // E crosses midnight, or begins and ends in the same minute.
  return !later(eb, nb) || !earlier(ee, nb) || earlier(eb, ne) ||
         (later(eb, nb) && earlier(ee, ne) && later(nb, ne));
}

Variant CDiscount::ParamsKey() const {
  if (m_Params.IsNull()) return Variant(kAllText);
  return m_Params[0];
}

}  // namespace velnor
