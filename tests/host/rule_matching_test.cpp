// SPDX-License-Identifier: MIT
// Which rule a sale meets: the daily window and the calendar, judged at the
// local time of the call, and the score that picks the most specific rule.

#include <gtest/gtest.h>

#include "host/local_time.h"
#include "host/module_test.h"
#include "host/stderr_capture.h"
#include "velnor7/cp1251.h"

namespace velnor::hosttest {
namespace {

// A daily window from begin to end, the local time of the call, and whether the rule is expected
// to apply at that time.
struct WindowCase {
  int beginHour, beginMinute, endHour, endMinute;
  int atHour, atMinute;
  bool matches;
};

// Names each case in test output with unpadded minutes, for example "22:0-6:0 at 23:30".
void PrintTo(const WindowCase& c, std::ostream* out) {
  *out << c.beginHour << ":" << c.beginMinute << "-" << c.endHour << ":" << c.endMinute << " at "
       << c.atHour << ":" << c.atMinute;
}

class TimeWindowTest : public ModuleTest, public ::testing::WithParamInterface<WindowCase> {};

// Both ends count, to the minute; a window whose end is earlier than its
// beginning crosses midnight; one that begins and ends in the same minute
// never matches.
TEST_P(TimeWindowTest, MatchesTheLocalTimeOfTheCall) {
  const WindowCase& c = GetParam();
  // The clock is fixed before both Init and the sale, so the rule is judged at atHour:atMinute.
  ScopedLocalTime clock(c.atHour, c.atMinute);
  // A single cash rule with a 5 % row from 0 litres, so the discount is 5 exactly when the window
  // holds and 0 otherwise.
  InitWithRules({{.payment = kCashPosition,
                  .beginHour = c.beginHour,
                  .beginMinute = c.beginMinute,
                  .endHour = c.endHour,
                  .endMinute = c.endMinute,
                  .rows = {{0, 5, kPercent}}}});
  const Variant params = NoParams();
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), c.matches ? 5 : 0);
}

// For 22:00-6:00, the times 23:30, 5:59 and both ends 22:00 and 6:00 match, while 12:00, 21:59 and
// 6:01 do not; for 8:00-12:00, 12:00 matches but 12:01 and 7:59 do not; 10:00-10:00 fails even at
// 10:00.
INSTANTIATE_TEST_SUITE_P(
    Windows, TimeWindowTest,
    ::testing::Values(WindowCase{22, 0, 6, 0, 23, 30, true}, WindowCase{22, 0, 6, 0, 5, 59, true},
                      WindowCase{22, 0, 6, 0, 6, 0, true}, WindowCase{22, 0, 6, 0, 12, 0, false},
                      WindowCase{22, 0, 6, 0, 22, 0, true}, WindowCase{22, 0, 6, 0, 21, 59, false},
                      WindowCase{22, 0, 6, 0, 6, 1, false}, WindowCase{8, 0, 12, 0, 12, 0, true},
                      WindowCase{8, 0, 12, 0, 12, 1, false}, WindowCase{8, 0, 12, 0, 7, 59, false},
                      WindowCase{10, 0, 10, 0, 10, 0, false},
                      // seconds do not count: 23:59:30 is within 0:00-23:59
                      WindowCase{0, 0, 23, 59, 23, 59, true}));

// How the rules reach the module: as a Variant through InitWithRules, or through cnf.INI with
// InitWithRuleFile.
enum class RuleSource { Variant, File };
// What the rule's day list holds for the day of the call.
enum class Entry { None, On, Off, OtherDayOn };

struct CalendarCase {
  bool weekdaySet;
  bool listEnabled;
  Entry today;
  bool matches;
};

void PrintTo(const CalendarCase& c, std::ostream* out) {
  // Indexed by the Entry value, so it must keep the enum's order.
  static const char* const kEntries[] = {"not listed", "on", "off", "another day on"};
  *out << (c.weekdaySet ? "weekday set" : "weekday unset") << ", list "
       << (c.listEnabled ? "enabled" : "disabled") << ", today " << kEntries[static_cast<int>(c.today)];
}

// The parameter pairs each calendar case with both rule sources, so every case runs once with a
// Variant and once with the rule file.
class CalendarTest : public ModuleTest,
                     public ::testing::WithParamInterface<std::tuple<CalendarCase, RuleSource>> {
protected:
  void Load(const std::vector<TestRule>& rules) {
    if (std::get<RuleSource>(GetParam()) == RuleSource::Variant) {
      InitWithRules(rules);
    } else {
      InitWithRuleFile(rules);
    }
  }
};

// A listed day overrides the weekdays in both directions, but only while the
// list is enabled.
TEST_P(CalendarTest, ADayListEntryOverridesTheWeekday) {
  const CalendarCase& c = std::get<CalendarCase>(GetParam());
  ScopedLocalTime clock(12, 0);
  const DateParts today = clock.Today();
  // The weekday bit of the fixed day, used to drop today from the rule's weekdays when weekdaySet
  // is false.
  const int32_t todayBit = WeekdayBit(clock.DayOfWeekToday());
  TestRule rule{.payment = kCashPosition,
                .rows = {{0, 5, kPercent}},
                .days = c.weekdaySet ? kEveryDay : kEveryDay & ~todayBit,
                .dayListEnabled = c.listEnabled};
  // Another day: the same day of another month.
  const int otherMonth = today.month % 12 + 1;
  // With otherMonth from the line above (for December 12 % 12 + 1 = 1), the day is capped at 28 so
  // that the other date exists in every month, for example 31 March becomes 28 April.
  const int otherDay = today.day <= 28 ? today.day : 28;
  switch (c.today) {
    case Entry::None: break;
    case Entry::On: rule.dates = {{today.day, today.month, true}}; break;
    case Entry::Off: rule.dates = {{today.day, today.month, false}}; break;
    case Entry::OtherDayOn: rule.dates = {{otherDay, otherMonth, true}}; break;
  }
  Load({rule});
  const Variant params = NoParams();
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), c.matches ? 5 : 0);
}

// With the list enabled, an "on" entry lets a rule match even on an unset weekday, and an "off"
// entry blocks it even on a set weekday; an entry for another day leaves the weekday to decide;
// with the list disabled, only the weekday counts.
INSTANTIATE_TEST_SUITE_P(
    Days, CalendarTest,
    ::testing::Combine(::testing::Values(CalendarCase{false, true, Entry::On, true},
                                         CalendarCase{true, true, Entry::Off, false},
                                         CalendarCase{true, true, Entry::On, true},
                                         CalendarCase{false, true, Entry::Off, false},
                                         CalendarCase{false, false, Entry::On, false},
                                         CalendarCase{true, false, Entry::Off, true},
                                         CalendarCase{true, true, Entry::OtherDayOn, true},
                                         CalendarCase{false, true, Entry::OtherDayOn, false},
                                         CalendarCase{true, true, Entry::None, true},
                                         CalendarCase{false, true, Entry::None, false}),
                       ::testing::Values(RuleSource::Variant, RuleSource::File)));

using ScoreTest = ModuleTest;

// A day-list hit (2) outweighs a weekday hit (1); both together give 3.
TEST_F(ScoreTest, ADayListHitOutweighsAWeekdayHit) {
  ScopedLocalTime clock(12, 0);
  const DateParts today = clock.Today();
  const int32_t todayBit = WeekdayBit(clock.DayOfWeekToday());
  // Its weekdays are the defaults, which the test expects to include today, so it matches on the
  // weekday alone at 3 %.
  const TestRule weekday{.payment = kCashPosition, .rows = {{0, 3, kPercent}}};
  // Its weekdays leave out today but its list names today, so it matches only through the list, at
  // 5 %.
  const TestRule listed{.payment = kCashPosition,
                        .rows = {{0, 5, kPercent}},
                        .days = kEveryDay & ~todayBit,
                        .dayListEnabled = true,
                        .dates = {{today.day, today.month, true}}};
  TestRule both = listed;
  both.days = kEveryDay;
  both.rows = {{0, 7, kPercent}};
  const Variant params = NoParams();
  // listed comes later but scores higher, so 5 beats 3; the second Init replaces the rules, and
  // both, which hits on the weekday and the list, gives 7.
  InitWithRules({weekday, listed});
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 5);
  InitWithRules({weekday, listed, both});
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 7);
}

struct ScoreCase {
  const char* name;
  std::vector<TestRule> rules;
  const char* fuel;
  Variant params;
  long double discount;
};

void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }

class RuleScoreTest : public ModuleTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(RuleScoreTest, TheMostSpecificRuleWinsAndTiesGoToTheEarlierOne) {
  // Every case sells for kStatement (code 4), whose list position 2 is the payment each Statement
  // rule names.
  InitWithRules(GetParam().rules);
  EXPECT_EQ(api->GetDiscountEx(kStatement, 0, GetParam().fuel, 10, &GetParam().params),
            GetParam().discount);
}

// A rule for list position 2 with one percent row from 0 litres; judging by the case names, a fuel
// or sub-type of "ВСЕ" matches any sale.
TestRule Statement(long double percent, const char* fuel, std::optional<std::string> subType,
                   bool enabled = true) {
  return {.payment = 2, .fuel = fuel, .enabled = enabled, .rows = {{0, percent, kPercent}},
          .subType = std::move(subType)};
}

Variant Alfa() { return Variant::ArrayOf({"Alfa"}); }

// The cases rank the conditions as exact sub-type over exact fuel over any; fuel is compared
// case-sensitively, ties go to the earlier rule, a disabled rule is skipped, and a rule for
// payment position 0 does not apply to code 4.
INSTANTIATE_TEST_SUITE_P(
    Scores, RuleScoreTest,
    ::testing::Values(
        ScoreCase{"exact sub-type beats any, though later",
                  {Statement(3, "ВСЕ", std::nullopt), Statement(7, "ВСЕ", "Alfa")}, "A92", Alfa(), 7},
        ScoreCase{"another sub-type falls to any",
                  {Statement(3, "ВСЕ", std::nullopt), Statement(7, "ВСЕ", "Alfa")}, "A92",
                  Variant::ArrayOf({"Beta"}), 3},
        ScoreCase{"no sub-type falls to any",
                  {Statement(3, "ВСЕ", std::nullopt), Statement(7, "ВСЕ", "Alfa")}, "A92",
                  Variant::Null(), 3},
        ScoreCase{"sub-type \"ВСЕ\" is any",
                  {Statement(3, "ВСЕ", "ВСЕ"), Statement(7, "ВСЕ", "Alfa")}, "A92",
                  Variant::ArrayOf({"Beta"}), 3},
        ScoreCase{"exact sub-type beats exact fuel",
                  {Statement(3, "A92", std::nullopt), Statement(7, "ВСЕ", "Alfa")}, "A92", Alfa(), 7},
        ScoreCase{"exact fuel beats any fuel",
                  {Statement(3, "ВСЕ", std::nullopt), Statement(7, "A92", std::nullopt)}, "A92",
                  Alfa(), 7},
        ScoreCase{"fuel compares case-sensitively",
                  {Statement(3, "ВСЕ", std::nullopt), Statement(7, "A92", std::nullopt)}, "a92",
                  Alfa(), 3},
        ScoreCase{"a tie goes to the earlier rule",
                  {Statement(3, "A92", "Alfa"), Statement(7, "A92", "Alfa")}, "A92", Alfa(), 3},
        ScoreCase{"a disabled rule never matches",
                  {Statement(3, "ВСЕ", std::nullopt), Statement(7, "A92", "Alfa", false)}, "A92",
                  Alfa(), 3},
        ScoreCase{"only a disabled rule", {Statement(7, "A92", "Alfa", false)}, "A92", Alfa(), 0},
        ScoreCase{"another payment's rule", {{.payment = 0, .rows = {{0, 9, kPercent}}}}, "A92",
                  Alfa(), 0}));

// A host rule without its ninth element has no sub-type condition at all:
// comparing a sale's sub-type with it fails, which is shown and counts as a
// match without score; a sale without sub-type does not match it.
TEST_F(ScoreTest, ARuleWithoutSubTypeElementMatchesWithAMessage) {
  // A complete rule is built first; only its elements 0 to 7 are copied into an array with bounds
  // 0 to 7, so the rule lacks just its ninth element (index 8).
  const Variant full = RulesVariant({{.payment = kCashPosition, .rows = {{0, 5, kPercent}}}});
  Variant rule = Variant::Array(0, 7);
  for (int i = 0; i <= 7; ++i) rule[i] = full[0][i];
  Variant rules = Variant::ArrayOf({rule});
  ASSERT_TRUE(api->Init(0, &rules, 0, TestHost::PriceProc, TestHost::RequestProc));

  // The message text as it appears on stderr, converted to UTF-8 from the module's CP1251.
  const std::string box = Cp1251ToUtf8("[] Ошибка проверки скидки : ");
  // The capture starts after Init, so only messages from the two sales are counted.
  StderrCapture boxes;
  const Variant alfa = Variant::ArrayOf({"Alfa"});
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &alfa), 5);
  EXPECT_EQ(boxes.Count(box), 1);
  const Variant none = NoParams();
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &none), 0);
  // Still 1: the sale without a sub-type shows no message and gets no discount.
  EXPECT_EQ(boxes.Count(box), 1);
}

}  // namespace
}  // namespace velnor::hosttest
