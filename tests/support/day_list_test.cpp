// SPDX-License-Identifier: MIT
#include "support/day_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/check_list.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using platform::IniFile;

// A row as "DD.MM:t", t the tick the row stands for (the date's own in a day
// list, the row's in a check list); also checks that the row shows its date.
std::string Describe(const CDateRow& row, bool tick) {
  // Each row's text must equal its date's display text, so every use of this helper also checks
  // that the row was built from its date.
  EXPECT_EQ(row.m_Text, row.m_Date.DisplayText());
  // The key and tick are joined as "DD.MM:t", for example 8 March ticked gives "08.03:1".
  return row.m_Date.DateKey() + (tick ? ":1" : ":0");
}

// Describes a day list by building a row for each date and using the date's own m_Checked as the
// tick.
std::vector<std::string> Dates(const CDayList& list) {
  std::vector<std::string> out;
  for (const CDate& date : list.m_Dates) out.push_back(Describe(CDateRow(date), date.m_Checked));
  return out;
}

// Describes a check list by each row's m_Ticked, which may differ from its date's m_Checked.
std::vector<std::string> Rows(const CCheckList& list) {
  std::vector<std::string> out;
  for (const CDateRow& row : list.m_Rows) out.push_back(Describe(row, row.m_Ticked));
  return out;
}

// Builds a day list straight from its fields, in the given order with no sorting, so tests start
// from a known state.
CDayList MakeList(bool enabled, std::initializer_list<CDate> dates) {
  CDayList list;
  list.m_Enabled = enabled;
  for (const CDate& date : dates) list.m_Dates.emplace_back(date);
  return list;
}

// Builds an INI file from text under the name cnf.INI; the tests give it CRLF line endings.
IniFile Ini(std::string_view text) { return IniFile::FromText("cnf.INI", text); }

// The eleven default dates in date order, all unticked; loading gives these when a rule has no
// days section.
const std::vector<std::string> kDefaultsSorted = {
    "01.01:0", "02.01:0", "07.01:0", "23.02:0", "08.03:0", "01.05:0",
    "02.05:0", "09.05:0", "12.06:0", "07.11:0", "12.12:0",
};

// --- CDate -----------------------------------------------------------------

TEST(DayListDate, MonthNamesAreTheRussianNames) {
  const std::vector<std::string_view> expected = {
      "Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
      "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь",
  };
  // MonthNames is indexed from 1, so the loop checks entries 1 to 12 only.
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(MonthNames[month], expected[month - 1]);
}

// DateKey pads day and month to two digits. DisplayText gives "Month, day" when the month is 1 to
// 12, and otherwise falls back to the key.
TEST(DayListDate, TextForms) {
  struct Case {
    uint16_t day, month;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {7, 11, "07.11", "Ноябрь, 7"},     {23, 2, "23.02", "Февраль, 23"},
      {1, 1, "01.01", "Январь, 1"},      {31, 12, "31.12", "Декабрь, 31"},
      {10, 10, "10.10", "Октябрь, 10"},
      // No month name: the date shows its key rather than reading past the table.
      {5, 13, "05.13", "05.13"},         {5, 0, "05.00", "05.00"},
      {9, 65535, "09.65535", "09.65535"},
      // Outside two digits, the day keeps its width as "%2d" gives it.
      {0, 7, "00.07", "Июль, 0"},        {100, 1, "100. 1", "Январь, 100"},
  };
  for (const Case& c : cases) {
    // The third argument ticks the date; neither text form shows the tick.
    const CDate date(c.day, c.month, true);
    EXPECT_EQ(date.DateKey(), c.key) << c.key;
    EXPECT_EQ(date.DisplayText(), c.text) << c.key;
  }
}

// FromDateKey gives an unticked date. The loop shows that every key from 01.01 to 31.12 reads back
// as the same day, 31.02 included, since no calendar check is made.
TEST(DayListDate, FromDateKeyReadsDayAndMonthUnticked) {
  const CDate date = CDate::FromDateKey("07.11");
  EXPECT_EQ(date.m_Day, 7);
  EXPECT_EQ(date.m_Month, 11);
  EXPECT_FALSE(date.m_Checked);
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 31; ++day) {
      const CDate original(static_cast<uint16_t>(day), static_cast<uint16_t>(month));
      const CDate back = CDate::FromDateKey(original.DateKey());
      ASSERT_TRUE(back.SameDay(original)) << original.DateKey();
    }
  }
  EXPECT_EQ(CDate::FromDateKey("05.13").m_Month, 13);  // kept; shown by its key
}

// Only two digits, a dot and two digits are accepted. Any other shape throws an Exception whose
// message quotes the key as given.
TEST(DayListDate, FromDateKeyRefusesOtherShapes) {
  for (const char* key : {"1.1", "01.1", "1.01", "0101", "01-01", "aa.bb", "+1.01", "-1.01",
                          "01.01x", "", " 1.01", "01. 1"}) {
    try {
      CDate::FromDateKey(key);
      ADD_FAILURE() << "accepted '" << key << "'";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + key + "'"), std::string::npos)
          << e.what();
    }
  }
}

// --- Row operations ------------------------------------------------------------

TEST(DayListRows, FillDefaultDatesGivesTheElevenDatesInDateOrder) {
  CDateRows rows;
  // FillDefaultDates appends the eleven defaults and sorts the whole vector.
  FillDefaultDates(rows);
  CCheckList list{std::move(rows)};
  EXPECT_EQ(Rows(list), kDefaultsSorted);
  for (const CDateRow& row : list.m_Rows) EXPECT_FALSE(row.m_Date.m_Checked);
}

// Rows already present keep their ticks and are sorted in with the defaults, so 15.04 falls
// between 08.03 and 01.05 and 31.12 goes last.
TEST(DayListRows, FillDefaultDatesAddsToTheRowsAndSortsThemAll) {
  CCheckList list;
  list.m_Rows.emplace_back(CDate(15, 4), true);
  list.m_Rows.emplace_back(CDate(31, 12), false);
  FillDefaultDates(list.m_Rows);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{
                            "01.01:0", "02.01:0", "07.01:0", "23.02:0", "08.03:0", "15.04:1",
                            "01.05:0", "02.05:0", "09.05:0", "12.06:0", "07.11:0", "12.12:0",
                            "31.12:0"}));
}

// Ticks belong to rows, so sorting carries them along: 30.04 and 09.05 stay ticked after moving.
TEST(DayListRows, SortDatesMovesTicksWithTheirRows) {
  CCheckList list;
  list.m_Rows.emplace_back(CDate(9, 5), true);
  list.m_Rows.emplace_back(CDate(1, 1), false);
  list.m_Rows.emplace_back(CDate(30, 4), true);
  list.m_Rows.emplace_back(CDate(2, 4), false);
  SortDates(list.m_Rows);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"01.01:0", "02.04:0", "30.04:1", "09.05:1"}));
}

TEST(DayListRows, SortDatesIsTheExchangeSort) {
  // Two rows of the same day never exchange directly, but an earlier date
  // found behind them swaps with the first and so reverses the pair.
  CCheckList list;
  list.m_Rows.emplace_back(CDate(8, 3), true);
  list.m_Rows.emplace_back(CDate(8, 3), false);
  list.m_Rows.emplace_back(CDate(1, 1), false);
  // Trace: the first position finds 01.01 at index 2 earlier than the ticked 08.03 at index 0 and
  // swaps them, leaving 01.01, 08.03:0, 08.03:1; equal days are then never exchanged.
  SortDates(list.m_Rows);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"01.01:0", "08.03:0", "08.03:1"}));

  // With the earliest date already first, no swap happens and the two 08.03 rows keep their order.
  CCheckList kept;
  kept.m_Rows.emplace_back(CDate(1, 1), false);
  kept.m_Rows.emplace_back(CDate(8, 3), true);
  kept.m_Rows.emplace_back(CDate(8, 3), false);
  SortDates(kept.m_Rows);
  EXPECT_EQ(Rows(kept), (std::vector<std::string>{"01.01:0", "08.03:1", "08.03:0"}));
}

// ClearDates empties only the vector; the list's switch is untouched.
TEST(DayListRows, ClearDatesEmptiesTheRows) {
  CDayList list = MakeList(true, {CDate(1, 1, true), CDate(2, 2)});
  ClearDates(list.m_Dates);
  EXPECT_TRUE(list.m_Dates.empty());
  EXPECT_TRUE(list.m_Enabled);
}

// --- AddDate ---------------------------------------------------------------------

TEST(DayListAddDate, AddsUntickedInDateOrderKeepingTicks) {
  CCheckList list;
  // ToCheckList copies the dates in date order and ticks each row from its date's m_Checked.
  MakeList(true, {CDate(1, 1, true), CDate(9, 5), CDate(7, 11, true)}).ToCheckList(list);
  // AddDate inserts an unticked row at its date's place and answers true.
  EXPECT_TRUE(AddDate(list, 8, 3));
  EXPECT_TRUE(AddDate(list, 31, 12));
  EXPECT_EQ(Rows(list),
            (std::vector<std::string>{"01.01:1", "08.03:0", "09.05:0", "07.11:1", "31.12:0"}));
  // The new row's date is left unticked as well as the row itself.
  EXPECT_FALSE(list.m_Rows[1].m_Date.m_Checked);
}

// A date already shown is refused by day and month alone, whatever the ticks, and the refusal
// leaves rows and ticks as they were.
TEST(DayListAddDate, RefusesADateAlreadyShown) {
  CCheckList list;
  MakeList(true, {CDate(9, 5, true), CDate(1, 1)}).ToCheckList(list);
  list.m_Rows[0].m_Ticked = false;  // the operator's ticks differ from the dates'
  list.m_Rows[1].m_Ticked = true;
  const std::vector<std::string> before = Rows(list);
  EXPECT_FALSE(AddDate(list, 9, 5));
  EXPECT_FALSE(AddDate(list, 1, 1));
  EXPECT_EQ(Rows(list), before);
}

TEST(DayListAddDate, RefusesWhatIsNoDateOfAYear) {
  // An editable month box can leave no month chosen, which gives month 0.
  CCheckList list;
  // Day must lie in 1 to 31 and month in 1 to 12; each refusal adds no row.
  const std::pair<int, int> refused[] = {{1, 0}, {1, 13}, {0, 1}, {32, 1}, {-1, 1}, {1, -1}};
  for (const auto& [day, month] : refused) {
    EXPECT_FALSE(AddDate(list, day, month)) << day << "." << month;
  }
  EXPECT_TRUE(list.m_Rows.empty());
}

// --- Check lists ---------------------------------------------------------------------

TEST(DayListCheckList, ToCheckListShowsHandEditedDatesInDateOrderWithTheirTicks) {
  const IniFile ini = Ini(
      "[DISCOUNT_0]\r\nDayListEnabled=1\r\n"
      "[DISCOUNT_0_Days]\r\n12.06=1\r\n01.01=0\r\n23.02=1\r\n07.01=0\r\n");
  CDayList list;
  list.LoadFromIni(ini, "DISCOUNT_0");
  // Loading keeps the order of the keys in the section; only ToCheckList sorts.
  EXPECT_EQ(Dates(list), (std::vector<std::string>{"12.06:1", "01.01:0", "23.02:1", "07.01:0"}));

  CCheckList checkList;
  checkList.m_Rows.emplace_back(CDate(5, 5), true);  // replaced, not kept
  // ToCheckList replaces the target's rows rather than appending to them.
  list.ToCheckList(checkList);
  EXPECT_EQ(Rows(checkList),
            (std::vector<std::string>{"01.01:0", "07.01:0", "23.02:1", "12.06:1"}));
  // The rows own copies: the day list is untouched.
  checkList.m_Rows[0].m_Date.m_Day = 3;
  EXPECT_EQ(Dates(list), (std::vector<std::string>{"12.06:1", "01.01:0", "23.02:1", "07.01:0"}));
}

// FromCheckList rebuilds the dates in row order, taking each row's m_Ticked as the tick and
// ignoring the date's own m_Checked. Earlier dates are replaced, and m_Enabled is left alone.
TEST(DayListCheckList, FromCheckListTakesTheTicksInRowOrder) {
  CCheckList checkList;
  checkList.m_Rows.emplace_back(CDate(8, 3, false), true);
  checkList.m_Rows.emplace_back(CDate(1, 1, true), false);
  CDayList list = MakeList(true, {CDate(9, 5, true)});
  list.FromCheckList(checkList);
  EXPECT_EQ(Dates(list), (std::vector<std::string>{"08.03:1", "01.01:0"}));
  EXPECT_TRUE(list.m_Enabled);

  list.m_Enabled = false;
  list.FromCheckList(checkList);
  EXPECT_FALSE(list.m_Enabled);
  // Copies: clearing the check list leaves the day list whole.
  ClearDates(checkList.m_Rows);
  EXPECT_EQ(Dates(list), (std::vector<std::string>{"08.03:1", "01.01:0"}));
}

// --- INI file -----------------------------------------------------------------------

TEST(DayListIni, RuleWithoutDaysSectionGetsTheDefaultsNotInForce) {
  // With no "<rule>_Days" section, loading replaces any dates with the sorted defaults and turns
  // the list off, despite DayListEnabled=1.
  const IniFile ini = Ini("[DISCOUNT_0]\r\nDscCount=0\r\nDayListEnabled=1\r\n");
  CDayList list = MakeList(true, {CDate(4, 4, true)});
  list.LoadFromIni(ini, "DISCOUNT_0");
  EXPECT_EQ(Dates(list), kDefaultsSorted);
  EXPECT_FALSE(list.m_Enabled);
}

TEST(DayListIni, SavedEmptyListLoadsAsTheDefaults) {
  // Saving an empty list deletes the days section, so on load the list cannot be told from a rule
  // that never had days and comes back as the disabled defaults.
  IniFile ini = Ini("[DISCOUNT_0]\r\nDscCount=0\r\n[DISCOUNT_0_Days]\r\n01.01=1\r\n");
  const CDayList empty = MakeList(true, {});
  empty.SaveToIni(ini, "DISCOUNT_0");
  EXPECT_FALSE(ini.SectionExists("DISCOUNT_0_Days"));
  CDayList loaded;
  loaded.LoadFromIni(ini, "DISCOUNT_0");
  EXPECT_EQ(Dates(loaded), kDefaultsSorted);
  EXPECT_FALSE(loaded.m_Enabled);
}

// One key that is not DD.MM fails the whole load: the list ends empty and disabled, not partly
// filled, even with valid keys around it.
TEST(DayListIni, OneMalformedKeyDropsTheWholeList) {
  for (const char* bad : {"1.1", "01.1", "xx.01", "01/01"}) {
    const IniFile ini = Ini(std::string("[DISCOUNT_3]\r\nDayListEnabled=1\r\n[DISCOUNT_3_Days]\r\n"
                                        "01.01=1\r\n") +
                            bad + "=1\r\n08.03=1\r\n");
    CDayList list = MakeList(true, {CDate(4, 4, true)});
    list.LoadFromIni(ini, "DISCOUNT_3");
    EXPECT_TRUE(list.m_Dates.empty()) << bad;
    EXPECT_FALSE(list.m_Enabled) << bad;
  }
}

// Only the exact text "1" ticks a date; "01", "1.0" and "True" do not.
TEST(DayListIni, OnlyTheValueOneTicks) {
  struct Case {
    const char* value;
    bool ticked;
  };
  const Case cases[] = {{"1", true},      {"0", false},  {"2", false}, {"", false},
                        {"01", false},    {"-1", false}, {"1.0", false}, {"True", false},
                        {"yes", false}};
  for (const Case& c : cases) {
    const IniFile ini =
        Ini(std::string("[R]\r\nDayListEnabled=1\r\n[R_Days]\r\n23.02=") + c.value + "\r\n");
    CDayList list;
    list.LoadFromIni(ini, "R");
    ASSERT_EQ(list.m_Dates.size(), 1u) << c.value;
    EXPECT_EQ(list.m_Dates[0].m_Checked, c.ticked) << c.value;
    EXPECT_TRUE(list.m_Enabled);
  }
}

// DayListEnabled is read as an integer, so any nonzero value such as 2 enables the list and a
// missing key counts as 0.
TEST(DayListIni, EnabledIsReadAsAnInteger) {
  struct Case {
    const char* line;
    bool enabled;
  };
  const Case cases[] = {{"DayListEnabled=1\r\n", true}, {"DayListEnabled=2\r\n", true},
                        {"DayListEnabled=0\r\n", false}, {"", false}};
  for (const Case& c : cases) {
    const IniFile ini = Ini(std::string("[R]\r\n") + c.line + "[R_Days]\r\n23.02=1\r\n");
    CDayList list;
    list.LoadFromIni(ini, "R");
    EXPECT_EQ(list.m_Enabled, c.enabled) << c.line;
    EXPECT_EQ(Dates(list), std::vector<std::string>{"23.02:1"});
  }
}

// A days section that is present but empty gives an empty list. Unlike a missing section, it keeps
// the switch as written.
TEST(DayListIni, EmptyDaysSectionIsAnEmptyList) {
  const IniFile ini = Ini("[R]\r\nDayListEnabled=1\r\n[R_Days]\r\n");
  CDayList list;
  list.LoadFromIni(ini, "R");
  EXPECT_TRUE(list.m_Dates.empty());
  EXPECT_TRUE(list.m_Enabled);
}

// Saving adds DayListEnabled to the rule section and deletes the old days section. It writes a new
// one at the end of the file, in list order without sorting.
TEST(DayListIni, SaveWritesTheRuleSectionKeyAndReplacesTheDaysSection) {
  IniFile ini = Ini(
      "[DISCOUNT_0]\r\nDscCount=0\r\n"
      "[DISCOUNT_0_Days]\r\n01.01=1\r\n09.05=1\r\n"
      "[DISCOUNT_1]\r\nDscCount=0\r\n");
  const CDayList list = MakeList(true, {CDate(23, 2, true), CDate(8, 3, false)});
  list.SaveToIni(ini, "DISCOUNT_0");
  EXPECT_EQ(ini.Text(),
            "[DISCOUNT_0]\r\nDscCount=0\r\nDayListEnabled=1\r\n"
            "[DISCOUNT_1]\r\nDscCount=0\r\n"
            "[DISCOUNT_0_Days]\r\n23.02=1\r\n08.03=0\r\n");

  CDayList loaded;
  loaded.LoadFromIni(ini, "DISCOUNT_0");
  EXPECT_EQ(Dates(loaded), (std::vector<std::string>{"23.02:1", "08.03:0"}));
  EXPECT_TRUE(loaded.m_Enabled);
}

// A disabled list still saves its dates, with DayListEnabled=0, so both come back on load.
TEST(DayListIni, SaveOfADisabledListWritesZero) {
  IniFile ini = Ini("");
  MakeList(false, {CDate(7, 11, true)}).SaveToIni(ini, "R");
  CDayList loaded = MakeList(true, {});
  loaded.LoadFromIni(ini, "R");
  EXPECT_FALSE(loaded.m_Enabled);
  EXPECT_EQ(Dates(loaded), std::vector<std::string>{"07.11:1"});
}

// --- Matching -------------------------------------------------------------------------

TEST(DayListMatch, DisabledListHasNoVerdict) {
  // A disabled list answers kUndecided for every date, whether the date is ticked or not.
  const CDayList list = MakeList(false, {CDate(8, 3, true), CDate(9, 5, false)});
  EXPECT_EQ(list.MatchDate(EncodeDate(2024, 3, 8)), DayVerdict::kUndecided);
  EXPECT_EQ(list.MatchDate(EncodeDate(2024, 5, 9)), DayVerdict::kUndecided);
}

// MatchDate compares only the day and month of an encoded date-time, so the year and the time of
// day make no difference. A listed ticked day gives kApplies, a listed unticked day kExcluded, and
// an unlisted day kUndecided.
TEST(DayListMatch, EighthOfMarchInAnyYear) {
  for (const char* value : {"1", "0"}) {
    const IniFile ini =
        Ini(std::string("[R]\r\nDayListEnabled=1\r\n[R_Days]\r\n01.01=1\r\n08.03=") + value +
            "\r\n");
    CDayList list;
    list.LoadFromIni(ini, "R");
    const DayVerdict expected =
        std::string(value) == "1" ? DayVerdict::kApplies : DayVerdict::kExcluded;
    for (int year : {1999, 2000, 2023, 2024, 2100}) {
      EXPECT_EQ(list.MatchDate(EncodeDate(year, 3, 8)), expected) << year;
      EXPECT_EQ(list.MatchDate(EncodeDate(year, 3, 8) + EncodeTime(23, 59, 59)), expected) << year;
      EXPECT_EQ(list.MatchDate(EncodeDate(year, 3, 7)), DayVerdict::kUndecided) << year;
      // day and month not swapped
      EXPECT_EQ(list.MatchDate(EncodeDate(year, 8, 3)), DayVerdict::kUndecided) << year;
    }
  }
}

// When a day is listed twice, the first row in list order gives the verdict.
TEST(DayListMatch, FirstRowOfTheDayDecides) {
  const CDayList unticked = MakeList(true, {CDate(9, 5, false), CDate(9, 5, true)});
  EXPECT_EQ(unticked.MatchDate(EncodeDate(2024, 5, 9)), DayVerdict::kExcluded);
  const CDayList ticked = MakeList(true, {CDate(9, 5, true), CDate(9, 5, false)});
  EXPECT_EQ(ticked.MatchDate(EncodeDate(2024, 5, 9)), DayVerdict::kApplies);
}

// Two lists intersect only when both are enabled and share a day and month that are ticked in
// both. Each case is checked both ways round.
TEST(DayListMatch, Intersects) {
  struct Case {
    const char* name;
    CDayList a, b;
    bool expected;
  };
  Case cases[] = {
      {"common ticked", MakeList(true, {CDate(1, 1), CDate(8, 3, true)}),
       MakeList(true, {CDate(9, 5, true), CDate(8, 3, true)}), true},
      {"first disabled", MakeList(false, {CDate(8, 3, true)}), MakeList(true, {CDate(8, 3, true)}),
       false},
      {"second disabled", MakeList(true, {CDate(8, 3, true)}),
       MakeList(false, {CDate(8, 3, true)}), false},
      {"common date unticked in one", MakeList(true, {CDate(8, 3, true), CDate(1, 1, true)}),
       MakeList(true, {CDate(8, 3, false), CDate(2, 1, true)}), false},
      {"common date unticked in both", MakeList(true, {CDate(8, 3)}), MakeList(true, {CDate(8, 3)}),
       false},
      {"same day other month", MakeList(true, {CDate(8, 3, true)}),
       MakeList(true, {CDate(8, 4, true)}), false},
      {"one empty", MakeList(true, {}), MakeList(true, {CDate(8, 3, true)}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Intersects(c.b), c.expected) << c.name;
    EXPECT_EQ(c.b.Intersects(c.a), c.expected) << c.name;
  }
}

// --- Variant form -----------------------------------------------------------------------

TEST(DayListVariant, ToVariantShape) {
  // ToVariant gives a 0-based array. Element 0 is the Boolean switch; each later element is a
  // 3-element array of Word day, Word month and Boolean tick, in list order.
  const CDayList list = MakeList(true, {CDate(23, 2, true), CDate(8, 3, false)});
  const Variant v = list.ToVariant();
  ASSERT_TRUE(v.IsArray());
  EXPECT_EQ(v.LowBound(), 0);
  EXPECT_EQ(v.HighBound(), 2);
  EXPECT_EQ(v[0].Type(), VarType::Boolean);
  EXPECT_TRUE(v[0].ToBool());
  const Variant& first = v[1];
  ASSERT_TRUE(first.IsArray());
  EXPECT_EQ(first.LowBound(), 0);
  EXPECT_EQ(first.HighBound(), 2);
  EXPECT_EQ(first[0].Type(), VarType::Word);
  EXPECT_EQ(first[1].Type(), VarType::Word);
  EXPECT_EQ(first[2].Type(), VarType::Boolean);
  EXPECT_EQ(first[0].ToInt64(), 23);
  EXPECT_EQ(first[1].ToInt64(), 2);
  EXPECT_TRUE(first[2].ToBool());
  EXPECT_EQ(v[2][0].ToInt64(), 8);
  EXPECT_EQ(v[2][1].ToInt64(), 3);
  EXPECT_FALSE(v[2][2].ToBool());

  // An empty list becomes a one-element array holding only the switch, so its high bound is 0.
  const Variant empty = MakeList(false, {}).ToVariant();
  EXPECT_EQ(empty.HighBound(), 0);
  EXPECT_FALSE(empty[0].ToBool());
}

// FromVariant replaces what the list held. Order, ticks and the switch come back, and so does
// month 13, which no check rejects.
TEST(DayListVariant, RoundTripKeepsOrderTicksAndSwitch) {
  for (bool enabled : {true, false}) {
    const CDayList list =
        MakeList(enabled, {CDate(9, 5, true), CDate(1, 1, false), CDate(5, 13, true)});
    CDayList back = MakeList(!enabled, {CDate(4, 4)});
    back.FromVariant(list.ToVariant());
    EXPECT_EQ(Dates(back), (std::vector<std::string>{"09.05:1", "01.01:0", "05.13:1"}));
    EXPECT_EQ(back.m_Enabled, enabled);
  }
}

// FromVariant reads from the array's own low bound, here 3. Values need only convert: int 1 gives
// true, "6" month 6, 2.0 day 2. Elements past the third in a date are ignored.
TEST(DayListVariant, FromVariantReadsAnyBoundsAndConvertibleValues) {
  Variant v = Variant::Array(3, 5);
  v[3] = Variant(int32_t{1});
  v[4] = Variant::ArrayOf({Variant(int32_t{12}), Variant("6"), Variant(int32_t{0})});
  v[5] = Variant::ArrayOf({Variant(2.0), Variant(uint8_t{1}), Variant(true), Variant("extra")});
  CDayList list;
  list.FromVariant(v);
  EXPECT_TRUE(list.m_Enabled);
  EXPECT_EQ(Dates(list), (std::vector<std::string>{"12.06:0", "02.01:1"}));
}

// Anything but an array, empty and null included, clears the dates and leaves m_Enabled as it was.
TEST(DayListVariant, NonArrayEmptiesTheListAndKeepsTheSwitch) {
  for (bool enabled : {true, false}) {
    for (const Variant& v : {Variant(), Variant::Null(), Variant(int32_t{1}), Variant("1")}) {
      CDayList list = MakeList(enabled, {CDate(8, 3, true)});
      list.FromVariant(v);
      EXPECT_TRUE(list.m_Dates.empty()) << v.TypeName();
      EXPECT_EQ(list.m_Enabled, enabled) << v.TypeName();
    }
  }
}

// Each date element must be an array of at least three values whose day and month fit in 16
// unsigned bits and whose tick converts to a Boolean; day 65544 or month -1 is refused, not
// wrapped.
TEST(DayListVariant, BrokenElementEmptiesTheList) {
  const Variant good =
      Variant::ArrayOf({Variant(uint16_t{8}), Variant(uint16_t{3}), Variant(true)});
  struct Case {
    const char* name;
    Variant element;
  };
  const Case cases[] = {
      {"not an array", Variant(uint16_t{8})},
      {"too short", Variant::ArrayOf({Variant(uint16_t{8}), Variant(uint16_t{3})})},
      {"day not a number", Variant::ArrayOf({Variant("x"), Variant(uint16_t{3}), Variant(true)})},
      {"tick not a Boolean",
       Variant::ArrayOf({Variant(uint16_t{8}), Variant(uint16_t{3}), Variant("maybe")})},
      {"day beyond 16 bits",
       Variant::ArrayOf({Variant(int32_t{65536 + 8}), Variant(uint16_t{3}), Variant(true)})},
      {"negative month",
       Variant::ArrayOf({Variant(uint16_t{8}), Variant(int32_t{-1}), Variant(true)})},
  };
  for (const Case& c : cases) {
    // Bounds 0 to 3 hold the switch, a good date, the broken element and another good date.
    Variant v = Variant::Array(0, 3);
    v[0] = Variant(true);
    v[1] = good;
    v[2] = c.element;
    v[3] = good;
    CDayList list = MakeList(false, {CDate(1, 1)});
    list.FromVariant(v);
    // One unreadable element discards every date, including the good one read before it.
    EXPECT_TRUE(list.m_Dates.empty()) << c.name;
    EXPECT_TRUE(list.m_Enabled) << c.name;  // read before the broken element
  }
}

// An array with no elements, or whose first element is no Boolean, empties the dates and keeps the
// switch unchanged.
TEST(DayListVariant, UnreadableSwitchEmptiesTheListAndKeepsTheSwitch) {
  for (const Variant& v : {Variant::Array(0, -1), Variant::ArrayOf({Variant("maybe")})}) {
    CDayList list = MakeList(true, {CDate(1, 1)});
    list.FromVariant(v);
    EXPECT_TRUE(list.m_Dates.empty());
    EXPECT_TRUE(list.m_Enabled);
  }
}

}  // namespace
}  // namespace velnor
