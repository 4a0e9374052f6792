// SPDX-License-Identifier: MIT
#include "engine/discount.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

#include "engine/compare_time.h"
#include "engine/rule_builder.h"

namespace velnor {
namespace {

using testing::MakeRule;
using testing::Time;

// A rule with rows at the given levels, row i holding value i (percent).
std::unique_ptr<CDiscount> RowsAt(const std::vector<long double>& levels) {
  // AddItem appends rows in the order given, so RowsAt keeps them unsorted. Row i's value i lets
  // RowOrder recover where each row started.
  auto rule = std::make_unique<CDiscount>();
  for (size_t i = 0; i < levels.size(); ++i) rule->AddItem(dtPercent, levels[i], static_cast<long double>(i));
  return rule;
}

// The original positions of the rows, in their present order (the value of a
// RowsAt row is its original position).
std::vector<int> RowOrder(const CDiscount& rule) {
  std::vector<int> order;
  // RowsAt only stores whole numbers as values, so the cast is exact.
  for (const CDiscountItem& row : rule.m_Items) order.push_back(static_cast<int>(row.m_Value));
  return order;
}

// --- SetItem ---------------------------------------------------------------

TEST(DiscountSetItem, KnownLevelIsReplacedInPlace) {
  // SetItem finds level 10 among levels 1, 10 and 50 and overwrites that row's type and value
  // where it stands.
  const auto rule = RowsAt({1, 10, 50});
  const CDiscountItem* second = &rule->m_Items[1];
  rule->SetItem(dtMoney, 10, 2.5L);
  ASSERT_EQ(rule->m_Items.size(), 3u);
  // The same address means no row was added or moved.
  EXPECT_EQ(&rule->m_Items[1], second);
  EXPECT_EQ(second->m_Level, 10);
  EXPECT_EQ(second->m_Value, 2.5L);
  EXPECT_EQ(second->m_Type, dtMoney);
  // The other rows keep their values 0 and 2.
  EXPECT_EQ(rule->m_Items[0].m_Value, 0);
  EXPECT_EQ(rule->m_Items[2].m_Value, 2);
}

// A level not yet present is added at the end, with no re-sort.
TEST(DiscountSetItem, NewLevelIsAppendedUnsorted) {
  const auto rule = RowsAt({10, 50});
  rule->SetItem(dtLitre, 5, 7);
  rule->SetItem(dtPercent, 10.000001L, 8);  // equality is exact
  ASSERT_EQ(rule->m_Items.size(), 4u);
  // Level 5 lands after 50, at position 2.
  EXPECT_EQ(rule->m_Items[2].m_Level, 5);
  EXPECT_EQ(rule->m_Items[2].m_Value, 7);
  EXPECT_EQ(rule->m_Items[2].m_Type, dtLitre);
  EXPECT_EQ(rule->m_Items[3].m_Level, 10.000001L);
  EXPECT_EQ(rule->m_Items[1].m_Value, 1);
}

// With two rows at level 10, only the first is changed.
TEST(DiscountSetItem, OfEqualLevelsTheFirstIsSet) {
  const auto rule = RowsAt({10, 10});
  rule->SetItem(dtMoney, 10, 9);
  EXPECT_EQ(rule->m_Items[0].m_Value, 9);
  EXPECT_EQ(rule->m_Items[1].m_Value, 1);
}

// --- FindRow ---------------------------------------------------------------

TEST(DiscountFindRow, LargestLevelNotAboveTheQuantity) {
  // FindRow picks the largest level not above the quantity, whether or not the rows are sorted.
  // For levels 50, 10, 0 and quantity 20 it returns the 10 at position 1. Of equal levels the
  // later row wins, so 10, 10 gives position 1, and 0, 10, 10, 5 at quantity 12 gives position 2.
  // A row at level -5 is not picked even for quantity -5 or 3.
  constexpr int kNone = -1;
  const struct {
    std::vector<long double> levels;
    long double quantity;
    int row;  // position of the row found
  } cases[] = {
      {{0, 10, 50}, 10, 1},      {{0, 10, 50}, 9.99L, 0}, {{0, 10, 50}, 0, 0},
      {{0, 10, 50}, 50, 2},      {{0, 10, 50}, 1e6L, 2},  {{0, 10, 50}, -1, kNone},
      {{10, 50}, 5, kNone},      {{10, 50}, 10, 0},       {{50, 10, 0}, 20, 1},
      {{50, 10, 0}, 60, 0},      {{10, 10}, 10, 1},       {{0, 10, 10, 5}, 12, 2},
      {{-5, 10}, 3, kNone},      {{-5, 10}, -5, kNone},   {{-5, 0}, 3, 1},
      {{}, 10, kNone},
  };
  for (const auto& c : cases) {
    const auto rule = RowsAt(c.levels);
    // Expected is a pointer into the rule's own rows, since FindRow returns the row itself.
    const CDiscountItem* expected = c.row == kNone ? nullptr : &rule->m_Items[c.row];
    EXPECT_EQ(rule->FindRow(c.quantity), expected)
        << "quantity " << static_cast<double>(c.quantity) << ", rows " << c.levels.size();
  }
}

// --- SortItems -------------------------------------------------------------

TEST(DiscountSortItems, SelectionSortOrder) {
  // The same selection sort as the list's Sort. For 50, 0, 10, 10, position 0 takes the 0, sending
  // 50 to index 1. Position 1 takes the first 10, sending 50 to index 2. Position 2 takes the
  // second 10, giving 1, 2, 3, 0.
  const struct {
    std::vector<long double> levels;
    std::vector<int> order;
  } cases[] = {
      {{2, 2, 1}, {2, 1, 0}},  // the swap reverses the two rows of level 2
      {{1, 2, 2}, {0, 1, 2}},
      {{50, 0, 10, 10}, {1, 2, 3, 0}},
      {{3, 1, 2}, {1, 2, 0}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    const auto rule = RowsAt(c.levels);
    // A copy taken before sorting, so each moved row can be compared with what it was.
    const std::vector<CDiscountItem> before(rule->m_Items.begin(), rule->m_Items.end());
    rule->SortItems();
    EXPECT_EQ(RowOrder(*rule), c.order);
    // Each row moves whole: level, value and type together.
    for (size_t i = 0; i < c.order.size(); ++i) {
      const CDiscountItem& was = before[static_cast<size_t>(c.order[i])];
      EXPECT_EQ(rule->m_Items[i].m_Level, was.m_Level);
      EXPECT_EQ(rule->m_Items[i].m_Type, was.m_Type);
    }
  }
}

// FindRow takes the later of equal levels, so row order decides the answer. Before sorting, the
// level-2 row at position 1 (value 1) wins. After the swap moves the first level-2 row behind it,
// value 0 wins.
TEST(DiscountSortItems, EqualLevelsDecideWhichRowApplies) {
  const auto rule = RowsAt({2, 2, 1});
  EXPECT_EQ(rule->FindRow(2)->m_Value, 1);
  rule->SortItems();
  EXPECT_EQ(rule->FindRow(2)->m_Value, 0);
}

// --- Overlaps --------------------------------------------------------------

struct Window {
  const char* begin;
  const char* end;
};

// Builds one rule per window with otherwise default fields, so only the times differ.
bool WindowsOverlap(Window e, Window n) {
  return MakeRule({.begin = e.begin, .end = e.end})->Overlaps(*MakeRule({.begin = n.begin, .end = n.end}));
}

// Seconds are dropped: an end of 12:00:59 and a begin of 12:00:30 both count as 12:00 and only
// touch. A window whose end is before its begin runs across midnight. So 22:00-06:00 meets
// 01:00-03:00 but only touches 18:00-22:00 and 06:00-10:00.
TEST(DiscountOverlaps, DailyWindows) {
  const struct {
    Window e, n;
    bool overlap;
  } cases[] = {
      {{"08:00", "12:00"}, {"12:00", "14:00"}, false},  // touch
      {{"08:00", "12:00"}, {"11:59", "14:00"}, true},
      {{"08:00", "12:00"}, {"06:00", "08:00"}, false},  // touch
      {{"08:00", "12:00"}, {"09:00", "10:00"}, true},
      {{"08:00", "12:00"}, {"07:00", "13:00"}, true},
      {{"08:00", "12:00"}, {"13:00", "14:00"}, false},
      {{"08:00", "12:00:59"}, {"12:00:30", "14:00"}, false},  // seconds do not count
      {{"22:00", "06:00"}, {"05:00", "07:00"}, true},
      {{"22:00", "06:00"}, {"07:00", "21:00"}, false},
      {{"22:00", "06:00"}, {"18:00", "22:00"}, false},  // touch
      {{"22:00", "06:00"}, {"06:00", "10:00"}, false},  // touch
      {{"22:00", "06:00"}, {"23:00", "01:00"}, true},
      {{"22:00", "06:00"}, {"21:00", "05:00"}, true},   // both hold midnight
      {{"22:00", "06:00"}, {"01:00", "03:00"}, true},
      {{"22:00", "06:00"}, {"21:00", "23:00"}, true},
      {{"12:00", "00:00"}, {"00:00", "06:00"}, false},  // touch at midnight
      {{"00:00", "23:59:59"}, {"23:00", "01:00"}, true},
      // A window of one minute never applies (rule matching), so it meets nothing.
      {{"10:00", "10:00"}, {"08:00", "12:00"}, false},
      {{"00:00", "00:00"}, {"00:00", "23:59:59"}, false},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.e.begin) + "-" + c.e.end + " / " + c.n.begin + "-" + c.n.end;
    EXPECT_EQ(WindowsOverlap(c.e, c.n), c.overlap) << label;
    // Each case also runs with the rules swapped, checking that the answer does not depend on
    // which rule asks.
    EXPECT_EQ(WindowsOverlap(c.n, c.e), c.overlap) << "reversed " << label;
  }
}

// The minutes of the day during which a window applies; a window does not
// hold its end minute, so windows that only touch share no minute.
std::bitset<24 * 60> Minutes(int begin, int end) {
  std::bitset<24 * 60> minutes;
  // The loop stops on reaching end and wraps from 1439 to 0, so a begin equal to end gives an
  // empty set. For example, 22:00 to 06:00 sets minutes 1320 to 1439 and 0 to 359.
  for (int m = begin; m != end; m = (m + 1) % (24 * 60)) minutes.set(m);
  return minutes;
}

TEST(DiscountOverlaps, SameAsSharingAMinuteForAnyTwoWindows) {
  // Seven points near midnight, 06:00 and noon give 7^4 = 2401 window pairs, each checked against
  // its minute sets.
  const int points[] = {0, 1, 5 * 60 + 59, 6 * 60, 12 * 60, 22 * 60, 23 * 60 + 59};
  for (int eb : points)
    for (int ee : points)
      for (int nb : points)
        for (int ne : points) {
          auto e = MakeRule({});
          auto n = MakeRule({});
          // Times are set directly at whole minutes with seconds 0, rather than through MakeRule's
          // text times.
          e->m_BegTime = EncodeTime(eb / 60, eb % 60, 0);
          e->m_EndTime = EncodeTime(ee / 60, ee % 60, 0);
          n->m_BegTime = EncodeTime(nb / 60, nb % 60, 0);
          n->m_EndTime = EncodeTime(ne / 60, ne % 60, 0);
          EXPECT_EQ(e->Overlaps(*n), (Minutes(eb, ee) & Minutes(nb, ne)).any())
              << "minutes " << eb << "-" << ee << " / " << nb << "-" << ne;
        }
}

struct DayListSpec {
  bool enabled;
  std::vector<CDate> dates;
};

// Builds a rule's day list with the enabled flag and dates as given.
CDayList DayList(const DayListSpec& wanted) {
  CDayList list;
  list.m_Enabled = wanted.enabled;
  for (const CDate& date : wanted.dates) list.m_Dates.emplace_back(date);
  return list;
}

// Days are bit masks: 255 holds every weekday, 0x01 and 0x03 share bit 0x01, and 0x01 and 0x02
// share none. If either rule is disabled there is no overlap, whatever the days.
TEST(DiscountOverlaps, EnabledFlagsAndWeekdays) {
  const struct {
    const char* label;
    bool eEnabled, nEnabled;
    uint8_t eDays, nDays;
    bool overlap;
  } cases[] = {
      {"both enabled, every day", true, true, 255, 255, true},
      {"this rule disabled", false, true, 255, 255, false},
      {"other rule disabled", true, false, 255, 255, false},
      {"common weekday", true, true, 0x01, 0x03, true},
      {"no common weekday", true, true, 0x01, 0x02, false},
      {"no weekdays at all", true, true, 0, 0, false},
  };
  for (const auto& c : cases) {
    auto e = MakeRule({.days = c.eDays, .enabled = c.eEnabled});
    auto n = MakeRule({.days = c.nDays, .enabled = c.nEnabled});
    EXPECT_EQ(e->Overlaps(*n), c.overlap) << c.label;
    EXPECT_EQ(n->Overlaps(*e), c.overlap) << c.label;
  }
}

TEST(DiscountOverlaps, WithoutACommonWeekdayADayTickedInBothListsJoins) {
  // The third CDate argument says whether that day is ticked, so march8off lists 8 March unticked.
  const CDate march8on(8, 3, true), march8off(8, 3, false), may9on(9, 5, true);
  const struct {
    const char* label;
    DayListSpec e, n;
    bool overlap;
  } cases[] = {
      {"day ticked in both", {true, {march8on, may9on}}, {true, {march8on}}, true},
      {"other list disabled", {true, {march8on}}, {false, {march8on}}, false},
      {"ticked in one only", {true, {march8on}}, {true, {march8off}}, false},
      {"different days", {true, {march8on}}, {true, {may9on}}, false},
  };
  for (const auto& c : cases) {
    // Weekday mask 0x02 shares nothing with the other rule's 0x01, and 0 holds no weekday. So only
    // the day lists can make these rules overlap.
    for (const uint8_t nDays : {uint8_t{0x02}, uint8_t{0}}) {
      auto e = MakeRule({.days = 0x01});
      auto n = MakeRule({.days = nDays});
      e->m_DayList = DayList(c.e);
      n->m_DayList = DayList(c.n);
      EXPECT_EQ(e->Overlaps(*n), c.overlap) << c.label;
      EXPECT_EQ(n->Overlaps(*e), c.overlap) << c.label;
      // A shared day still needs a shared minute.
      n->m_BegTime = Time("12:00");
      n->m_EndTime = Time("13:00");
      EXPECT_FALSE(e->Overlaps(*n)) << c.label;
    }
  }
}

// --- CompareTime, IsAllDay and WeekdayBit ---------------------------------

TEST(CompareTimeTest, HourAndMinuteOnly) {
  // Adding a date to a time must not change the comparison.
  const TDateTime someDay = EncodeDate(2026, 3, 8);
  const struct {
    TDateTime a, b;
    TimeOrder result;
  } cases[] = {
      {EncodeTime(10, 15, 59), EncodeTime(10, 15, 0), TimeOrder::kSame},
      {EncodeTime(23, 59, 0), EncodeTime(23, 59, 59, 999), TimeOrder::kSame},
      {EncodeTime(9, 59, 0), EncodeTime(10, 0, 0), TimeOrder::kEarlier},
      {EncodeTime(9, 59, 59), EncodeTime(10, 0, 0), TimeOrder::kEarlier},
      {EncodeTime(10, 0, 0), EncodeTime(9, 59, 0), TimeOrder::kLater},
      {EncodeTime(0, 0, 0), EncodeTime(23, 59, 0), TimeOrder::kEarlier},
      // the date does not count
      {someDay + EncodeTime(10, 0, 0), EncodeTime(10, 0, 30), TimeOrder::kSame},
      {someDay + EncodeTime(9, 0, 0), EncodeTime(10, 0, 0), TimeOrder::kEarlier},
      {EncodeTime(11, 0, 0), someDay + EncodeTime(10, 0, 0), TimeOrder::kLater},
  };
  // CompareTime looks at hour and minute only. So 9:59:59 is still earlier than 10:00, while
  // 10:15:59 and 10:15:00 are the same.
  for (const auto& c : cases) EXPECT_EQ(CompareTime(c.a, c.b), c.result) << c.a << " " << c.b;
}

// Unlike CompareTime, IsAllDay wants exact values: an end of 23:59:30 is refused, though it
// compares the same as 23:59.
TEST(IsAllDayTest, ExactlyFromMidnightTo2359Or235959) {
  const struct {
    TDateTime begin, end;
    bool allDay;
  } cases[] = {
      {EncodeTime(0, 0, 0), EncodeTime(23, 59, 59), true},
      {EncodeTime(0, 0, 0), EncodeTime(23, 59, 0), true},
      {EncodeTime(0, 0, 0), EncodeTime(23, 59, 30), false},  // exact values, not minutes
      {EncodeTime(0, 0, 0), EncodeTime(23, 58, 0), false},
      {EncodeTime(0, 0, 1), EncodeTime(23, 59, 59), false},
      {EncodeTime(0, 0, 0), EncodeTime(0, 0, 0), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAllDay(c.begin, c.end), c.allDay) << c.begin << " " << c.end;
  }
}

TEST(WeekdayBitTest, MondayIsBitZeroSundayBitSix) {
  // The index is the day number 0 to 8. Numbers 1 to 7 run from Sunday (0x40) through Monday
  // (0x01) to Saturday (0x20), and 0 and 8 fall outside and give 0.
  const uint8_t expected[] = {0, 0x40, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0};
  for (int day = 0; day <= 8; ++day) EXPECT_EQ(WeekdayBit(day), expected[day]) << day;
  // DayOfWeek yields a number that WeekdayBit accepts, putting a known Monday on bit 0x01.
  EXPECT_EQ(WeekdayBit(DayOfWeek(EncodeDate(2024, 1, 1))), 0x01);  // a Monday
  EXPECT_EQ(WeekdayBit(DayOfWeek(EncodeDate(2024, 1, 7))), 0x40);  // a Sunday
}

}  // namespace
}  // namespace velnor
