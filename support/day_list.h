// SPDX-License-Identifier: MIT
// Day lists: the calendar part of a discount rule. A list holds days of the
// year (day and month, no year), each ticked (the rule applies on that day
// whatever its weekdays say) or unticked (the rule is excluded on that day),
// and a switch that puts the whole list in force. Days not in the list leave
// the decision to the rule's weekdays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"
#include "velnor7/datetime.h"
#include "velnor7/variant.h"

namespace velnor {

// The month names (CP1251), indexed by month number 1..12; entry 0 is empty.
extern const std::array<std::string_view, 13> MonthNames;

// One day of the year.
struct CDate {
  uint16_t m_Day = 0;       // 1..31
  uint16_t m_Month = 0;     // 1..12
  bool m_Checked = false;   // ticked: the rule applies on this day

  CDate() = default;
  CDate(uint16_t day, uint16_t month, bool checked = false)
      : m_Day(day), m_Month(month), m_Checked(checked) {}

  // An unticked date from its DateKey, strictly "DD.MM" (two digits, a point,
  // two digits); anything else raises Exception. The values are not range
  // checked: a hand-edited "05.13" gives month 13.
  static CDate FromDateKey(std::string_view key);

  // "Январь, 1". A month outside 1..12 has no name: such a date shows its
  // DateKey instead ("05.13"), so that it stays recognisable and distinct.
  std::string DisplayText() const;
  // "%2d.%2d" of day and month with the blanks at the first and the fourth
  // character replaced by "0": "07.11", "23.02".
  std::string DateKey() const;
  // Same day of the year (the tick does not count).
  bool SameDay(const CDate& other) const {
    return m_Day == other.m_Day && m_Month == other.m_Month;
  }
};

// A row of a check list: the text shown (the date's DisplayText), the date it
// stands for and its tick.
struct CDateRow {
  std::string m_Text;
  CDate m_Date;
  bool m_Ticked = false;

  explicit CDateRow(const CDate& date, bool ticked = false)
      : m_Text(date.DisplayText()), m_Date(date), m_Ticked(ticked) {}
};
using CDateRows = std::vector<CDateRow>;
// The dates of a day list, each with its tick. A rule file carries a dozen
// dates per rule: they are kept as six bytes each, their texts made only
// where they are shown.
using CDates = std::vector<CDate>;

// Operations shared by a day list's dates and a check list's rows.
// Empties the rows.
void ClearDates(CDateRows& rows);
void ClearDates(CDates& dates);
// Ascending month, then day, by an exchange sort: for each position i, each
// later row j that is earlier in the year than row i changes places with it
// (text, date and tick together). Rows of the same day never exchange directly.
void SortDates(CDateRows& rows);
void SortDates(CDates& dates);
// Appends the eleven default dates, unticked, then sorts the rows.
void FillDefaultDates(CDateRows& rows);
void FillDefaultDates(CDates& dates);

struct CCheckList;

// What a day list says about a date.
enum class DayVerdict : uint8_t {
  kUndecided = 0,  // not in force, or no row for the day: the weekdays decide
  kApplies = 1,    // the day's row is ticked: the rule applies
  kExcluded = 2,   // the day's row is unticked: the rule does not apply
};

// The day list of one rule. A new list is empty and not in force.
class CDayList {
public:
  CDates m_Dates;          // in date order, except as read from a file
  bool m_Enabled = false;  // the list takes part in matching

  // Replaces the list with the one stored for the rule in `section`: the key
  // "DayListEnabled" there and one DateKey=0/1 line per date in section
  // `section` + "_Days" (a date is ticked only for the value "1"). A rule
  // without that section gets the default dates, not in force. Any failure
  // leaves the list empty and not in force, unreported.
  void LoadFromIni(const platform::IniFile& ini, std::string_view section);
  // The same with the rule's section already looked up: `rule` is
  // ini.Section(section).
  void LoadFromIni(const platform::IniFile& ini, const platform::IniSection& rule,
                   std::string_view section);
  // Stores the list for the rule in `section`, replacing the whole "_Days"
  // section (an empty list leaves none). Failures reach the caller.
  void SaveToIni(platform::IniFile& ini, std::string_view section) const;

  // The host's form: an array 0..n, element 0 m_Enabled (Boolean), element i
  // the date of row i-1 as [day (Word), month (Word), ticked (Boolean)].
  Variant ToVariant() const;
  // Reads that form from any one-dimensional array (element Low is m_Enabled,
  // the rest dates, appended unsorted). A non-array empties the list and
  // keeps m_Enabled; any failure inside empties the list, unreported. A day or
  // month that does not fit in 16 bits is such a failure.
  void FromVariant(const Variant& value);

  // Replaces the check list's rows with copies of this list's dates, each
  // ticked as its date, in date order.
  void ToCheckList(CCheckList& checkList) const;
  // Replaces this list's dates with copies of the check list's dates, each
  // taking its row's tick; m_Enabled stays as it is.
  void FromCheckList(const CCheckList& checkList);

  // The list's verdict on the month and day of `date`, given by the first row
  // of that day.
  DayVerdict MatchDate(TDateTime date) const;
  // Both lists in force and some day ticked in both.
  bool Intersects(const CDayList& other) const;
  // The list in force with some day ticked: a day on which it makes its rule
  // apply.
  bool HasTickedDay() const;
};

}  // namespace velnor
