// SPDX-License-Identifier: MIT
#include "support/check_list.h"

#include <algorithm>
#include <string>

namespace velnor {

bool AddDate(CCheckList& checkList, int day, int month) {
  // Impossible numbers are refused before any row is built; 31.02 still passes, as each number is
  // only checked against its own range.
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  const CDate date(static_cast<uint16_t>(day), static_cast<uint16_t>(month));
  const std::string text = date.DisplayText();
  // Duplicates are found by shown text, which within these ranges differs for each day and month.
  const bool shown = std::any_of(checkList.m_Rows.begin(), checkList.m_Rows.end(),
                                 [&](const CDateRow& row) { return row.m_Text == text; });
  if (shown) return false;
  checkList.m_Rows.emplace_back(date);
  SortDates(checkList.m_Rows);
  return true;
}

}  // namespace velnor
