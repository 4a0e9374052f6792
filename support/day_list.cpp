// SPDX-License-Identifier: MIT
#include "support/day_list.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "support/check_list.h"
#include "velnor7/exception.h"
#include "velnor7/format.h"

namespace velnor {

// Indexed directly by month number, so entry 0 stays empty and DisplayText must keep months within
// 1..12 before indexing.
const std::array<std::string_view, 13> MonthNames = {
    "",     "Январь", "Февраль", "Март",     "Апрель",  "Май",     "Июнь",
    "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь",
};

namespace {

// Read from the rule's own section, not from the "_Days" section that holds the dates.
constexpr std::string_view kEnabledKey = "DayListEnabled";

std::string DaysSection(std::string_view section) { return std::string(section) + "_Days"; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// Year order that ignores the tick: 23.02 is earlier than 08.03 because month 2 < 3, whatever the
// days.
bool EarlierInYear(const CDate& a, const CDate& b) {
  return a.m_Month < b.m_Month || (a.m_Month == b.m_Month && a.m_Day < b.m_Day);
}

// "Январь, 1".
std::string MonthDayText(size_t month, size_t day) {
  return std::string(MonthNames[month]) + ", " + std::to_string(day);
}

// Converts a host Variant to a day or month; any value outside 0..65535 raises Exception, which
// FromVariant catches to empty the list.
uint16_t ToWord(const Variant& value, const char* what) {
  const int64_t n = value.ToInt64();
  if (n < 0 || n > 0xFFFF) {
    throw Exception(Format("Day list %s %d does not fit in 16 bits", {what, n}));
  }
  return static_cast<uint16_t>(n);
}

// Day and month of a key "DD.MM"; raises for any other shape. Inline, and
// apart from the raise, as the load of every day list reads its keys here.
[[noreturn, gnu::noinline, gnu::cold]] void RaiseNotADateKey(std::string_view key) {
  throw Exception("'" + std::string(key) + "' is not a valid day list date (DD.MM)");
}

inline void ReadDateKey(std::string_view key, uint16_t& day, uint16_t& month) {
  if (key.size() != 5 || !IsDigit(key[0]) || !IsDigit(key[1]) || key[2] != '.' ||
      !IsDigit(key[3]) || !IsDigit(key[4])) {
    RaiseNotADateKey(key);
  }
  day = static_cast<uint16_t>(TwoDigits(key.substr(0, 2)));
  month = static_cast<uint16_t>(TwoDigits(key.substr(3, 2)));
}

}  // namespace

CDate CDate::FromDateKey(std::string_view key) {
  uint16_t day = 0, month = 0;
  ReadDateKey(key, day, month);
  return CDate(day, month);
}

std::string CDate::DisplayText() const {
  if (m_Month < 1 || m_Month > 12) return DateKey();
  // Every rule's day list shows dates: the texts of days 0..31 are made once.
  static const auto texts = [] {
    std::array<std::array<std::string, 32>, 13> all;
    for (size_t month = 1; month < all.size(); ++month) {
      for (size_t day = 0; day < all[month].size(); ++day) {
        all[month][day] = MonthDayText(month, day);
      }
    }
    return all;
  }();
  // Days 0..31 come from the table; a wider day such as 40 is built afresh on each call, still
  // with the month's name.
  if (m_Day < texts[m_Month].size()) return texts[m_Month][m_Day];
  return MonthDayText(m_Month, m_Day);
}

std::string CDate::DateKey() const {
  // Two digits each, as "%2d" with its blank made "0"; wider numbers whole.
  if (m_Day < 100 && m_Month < 100) {
    // Digit by digit: day 7, month 11 gives '0','7','.','1','1' = "07.11".
    return {static_cast<char>('0' + m_Day / 10), static_cast<char>('0' + m_Day % 10), '.',
            static_cast<char>('0' + m_Month / 10), static_cast<char>('0' + m_Month % 10)};
  }
  // Reached only when a number has three or more digits; for example day 5, month 123 formats as "
  // 5.123" and becomes "05.123".
  std::string key = Format("%2d.%2d", {int{m_Day}, int{m_Month}});
  if (key[0] == ' ') key[0] = '0';
  if (key[3] == ' ') key[3] = '0';
  return key;
}

namespace {

const CDate& DateOf(const CDateRow& row) { return row.m_Date; }
const CDate& DateOf(const CDate& date) { return date; }

template <class Rows>
void SortRows(Rows& rows) {
  // Example [23.02, 01.01, 08.03]: at i=0, 01.01 swaps in, giving [01.01, 23.02, 08.03]; no later
  // row is earlier than its i, so it ends in order.
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (EarlierInYear(DateOf(rows[j]), DateOf(rows[i]))) std::swap(rows[i], rows[j]);
    }
  }
}

template <class Rows>
void FillDefaultRows(Rows& rows) {
  static constexpr uint16_t kDefaults[][2] = {
      {1, 1}, {2, 1}, {23, 2}, {8, 3}, {7, 1}, {1, 5}, {2, 5}, {9, 5}, {12, 6}, {7, 11}, {12, 12},
  };
  // Appends to whatever rows exist; LoadFromIni clears before calling, so there the result is
  // exactly the eleven defaults.
  rows.reserve(rows.size() + std::size(kDefaults));
  for (const auto& [day, month] : kDefaults) rows.emplace_back(CDate(day, month));
  SortRows(rows);
}

}  // namespace

void ClearDates(CDateRows& rows) { rows.clear(); }
void ClearDates(CDates& dates) { dates.clear(); }
void SortDates(CDateRows& rows) { SortRows(rows); }
void SortDates(CDates& dates) { SortRows(dates); }
void FillDefaultDates(CDateRows& rows) { FillDefaultRows(rows); }
void FillDefaultDates(CDates& dates) { FillDefaultRows(dates); }

void CDayList::LoadFromIni(const platform::IniFile& ini, std::string_view section) {
  LoadFromIni(ini, ini.Section(section), section);
}

void CDayList::LoadFromIni(const platform::IniFile& ini, const platform::IniSection& rule,
                           std::string_view section) {
  // Reset first so that every early exit, the default case included, leaves the list not in force.
  ClearDates(m_Dates);
  m_Enabled = false;
  try {
    const platform::IniSection days = ini.Section(DaysSection(section));
    // A rule with no "_Days" section gets the defaults; returning here skips reading
    // "DayListEnabled", so the list stays not in force.
    if (!days.Exists()) {
      FillDefaultDates(m_Dates);
      return;
    }
    const auto values = days.ReadValues();
    m_Dates.reserve(values.size());
    // Dates keep file order and are not sorted here; any malformed key raises through ReadDateKey
    // and the catch drops the whole list.
    for (const auto& [key, value] : values) {
      uint16_t day = 0, month = 0;
      ReadDateKey(key, day, month);
      // Only the exact value "1" ticks; any other value, the empty one included, leaves the date
      // unticked.
      m_Dates.emplace_back(day, month, value == "1");
    }
    m_Enabled = rule.ReadBool(kEnabledKey, false);
  } catch (const Exception&) {
    // A damaged list is dropped rather than half applied.
    ClearDates(m_Dates);
    m_Enabled = false;
  }
}

void CDayList::SaveToIni(platform::IniFile& ini, std::string_view section) const {
  const std::string days = DaysSection(section);
  // Erasing first drops the dates the editor removed.
  ini.EraseSection(days);
  // The switch goes to the rule's own section, beside its other keys, not to the "_Days" section.
  ini.WriteBool(section, kEnabledKey, m_Enabled);
  platform::IniSectionWriter out = ini.SectionWriter(days);
  for (const CDate& date : m_Dates) {
    // Each date becomes a line DateKey=tick, e.g. key "07.11"; LoadFromIni reads the key back
    // through ReadDateKey.
    out.WriteBool(date.DateKey(), date.m_Checked);
  }
}

Variant CDayList::ToVariant() const {
  // Filled in place: building each date from a list of elements would copy them.
  Variant result = Variant::Array(0, static_cast<int>(m_Dates.size()));
  result[0] = Variant(m_Enabled);
  for (size_t i = 0; i < m_Dates.size(); ++i) {
    const CDate& date = m_Dates[i];
    Variant& element = result[static_cast<int>(i) + 1];
    element = Variant::Array(0, 2);
    element[0] = Variant(date.m_Day);
    element[1] = Variant(date.m_Month);
    element[2] = Variant(date.m_Checked);
  }
  return result;
}

void CDayList::FromVariant(const Variant& value) {
  ClearDates(m_Dates);
  // Returns before touching m_Enabled, so a non-array keeps the previous switch.
  if (!value.IsArray()) return;
  try {
    // The switch is set before any date is read, so a later failure empties the dates but keeps
    // the new switch.
    m_Enabled = value[value.LowBound()].ToBool();
    const std::span<const Variant> elements = value.Elements();
    // Index 0 is skipped as the switch; each further element must hold day, month and tick at
    // indexes 0..2.
    for (size_t i = 1; i < elements.size(); ++i) {
      const Variant& element = elements[i];
      m_Dates.emplace_back(
          CDate(ToWord(element[0], "day"), ToWord(element[1], "month"), element[2].ToBool()));
    }
  } catch (const Exception&) {
    ClearDates(m_Dates);
  }
}

void CDayList::ToCheckList(CCheckList& checkList) const {
  ClearDates(checkList.m_Rows);
  for (const CDate& date : m_Dates) {
    // Each row takes its tick from the date's m_Checked and its text from DisplayText.
    checkList.m_Rows.emplace_back(date, date.m_Checked);
  }
  SortDates(checkList.m_Rows);
}

void CDayList::FromCheckList(const CCheckList& checkList) {
  ClearDates(m_Dates);
  for (const CDateRow& row : checkList.m_Rows) {
    CDate date = row.m_Date;
    date.m_Checked = row.m_Ticked;
    m_Dates.emplace_back(date);
  }
}

DayVerdict CDayList::MatchDate(TDateTime date) const {
  // A list not in force never decides, whatever its ticks.
  if (!m_Enabled) return DayVerdict::kUndecided;
  const DateParts parts = DecodeDate(date);
  const CDate day(static_cast<uint16_t>(parts.day), static_cast<uint16_t>(parts.month));
  // With duplicate days only the first row counts: 08.03 unticked listed before 08.03 ticked gives
  // kExcluded.
  for (const CDate& listed : m_Dates) {
    if (listed.SameDay(day)) {
      return listed.m_Checked ? DayVerdict::kApplies : DayVerdict::kExcluded;
    }
  }
  return DayVerdict::kUndecided;
}

bool CDayList::HasTickedDay() const {
  // Ticks count only when the list is in force; unticked rows alone never make the rule apply.
  return m_Enabled && std::any_of(m_Dates.begin(), m_Dates.end(),
                                  [](const CDate& date) { return date.m_Checked; });
}

bool CDayList::Intersects(const CDayList& other) const {
  if (!m_Enabled || !other.m_Enabled) return false;
  for (const CDate& mine : m_Dates) {
    if (!mine.m_Checked) continue;
    for (const CDate& theirs : other.m_Dates) {
      if (theirs.m_Checked && mine.SameDay(theirs)) return true;
    }
  }
  return false;
}

}  // namespace velnor
