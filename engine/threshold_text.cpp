// SPDX-License-Identifier: MIT
// The threshold table as the operator edits it: one row per line, "level =
// value" and a unit mark ("%" percent, Latin p or Cyrillic р money, none for
// litres).

#include <string>
#include <string_view>
#include <vector>

#include "engine/discount.h"
#include "engine/texts.h"
#include "velnor7/format.h"
#include "velnor7/numtext.h"

namespace velnor {
namespace {

constexpr std::string_view kUnitMarks = "%pр";

// "%3.2n = %3.2n" of level and value with the unit mark of the row type. The
// table shows money with a Latin "p.", lines read back get a Cyrillic "р.".
std::string RowText(long double level, long double value, uint8_t type, const char* moneyMark) {
  const std::string line = Format("%3.2n = %3.2n", {level, value});
  switch (type) {
    case dtPercent: return line + "%";
    case dtMoney: return line + moneyMark;
    default: return line;
  }
}

}  // namespace

void CDiscount::ItemsToStrings(std::vector<std::string>& strings) const {
  strings.clear();
  for (const CDiscountItem& row : m_Items) strings.push_back(RowText(row.m_Level, row.m_Value, row.m_Type, "p."));
}

void CDiscount::ItemsFromStrings(std::vector<std::string>& strings) {
  m_Items = ThresholdRows();  // rows shared with other rules are let go, not copied
  for (std::string& line : strings) {
    const std::string_view s = line;
    const size_t e = s.find('=');
    if (e == std::string_view::npos) {
      line += kErrorMark;
      continue;
    }
    const size_t mark = s.find_last_of(kUnitMarks);
    const size_t u = mark == std::string_view::npos ? s.size() : mark;
    uint8_t type = dtLitre;
    if (mark != std::string_view::npos) type = s[mark] == '%' ? dtPercent : dtMoney;
    // Thousands groups are accepted, so the lines ItemsToStrings writes for
    // levels of 1000 and more read back.
    long double level = 0, value = 0;
    if (u < e || !TryStrToFloat(s.substr(0, e), level, true) ||
        !TryStrToFloat(s.substr(e + 1, u - e - 1), value, true)) {
      line += kErrorMark;
      continue;
    }
    bool exists = false;
    for (const CDiscountItem& row : m_Items) exists = exists || row.m_Level == level;
    if (exists) {
      line += kExistsMark;
      continue;
    }
    AddItem(type, level, value);
    line = RowText(level, value, type, "р.");
  }
}

}  // namespace velnor
