// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/discount_list.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "rule_builder.h"

namespace velnor {
namespace {

using platform::RecordingMessageBoxer;
using testing::FakeHost;
using testing::MakeRule;
using testing::SubType;
using testing::Time;

// Price HostPrice returns for every fuel and code. The fixture resets it to 30 before each test,
// and tests change it partway through to probe rounding and zero prices.
long double basePrice = 30;
// Every host price query, recorded as "fuel/code"; a null fuel is recorded as empty text. The
// fixture clears it because it outlives each test.
std::vector<std::string> priceCalls;

// Stands in for the host's price callback: it logs the query and returns basePrice whatever the
// fuel and code.
long double HostPrice(const char* fuel, uint8_t code) {
  priceCalls.push_back(std::string(fuel ? fuel : "") + "/" + std::to_string(code));
  return basePrice;
}

// A host whose payment list holds codes 0, 4 and 8 at positions 0, 1, 2, a
// base price of 30 and a clock set to Monday 2026-12-14 at 10:00.
class MatchingTest : public ::testing::Test {
protected:
  // A rule's payment field is a position in this list, but FindRule takes a code, so a rule with
  // payment 1 answers code 4 and one with payment 2 answers code 8.
  MatchingTest() {
    fakeHost.paymentList.Add(0, "Наличные").Add(4, "Ведомость +").Add(8, "Договорной");
    host.paymentList = &fakeHost.paymentList;
    host.hostPrice = HostPrice;
    host.clock = &clock;
    At("10:00");
    basePrice = 30;
    priceCalls.clear();
  }

  // Sets the fixed clock to the date plus the time of day; the date defaults to the fixture's
  // Monday.
  void At(const char* time, TDateTime date = EncodeDate(2026, 12, 14)) {
    clock.Set(date + Time(time));
  }

  // Returns the rule as stored in the list, so a test can adjust it after appending and compare it
  // with the pointer FindRule returns.
  CDiscount& Add(const testing::RuleFields& wanted) { return rules.Append(MakeRule(wanted)); }

  FakeHost fakeHost;
  platform::FixedClock clock;
  HostContext host;
  // Members are built in declaration order, so host exists before the list that keeps a reference
  // to it.
  CDiscountList rules{host};
  // Collects the message boxes raised during a test; most tests expect none.
  RecordingMessageBoxer boxes;
};

// The score grows with each condition met exactly, so a named sub-type beats the wildcard, and an
// exact fuel raises it again; equal scores keep the rule found first.
TEST_F(MatchingTest, TheMostSpecificRuleWinsAndTiesGoToTheEarlierRule) {
  // Payment position 1 is code 4 in the fixture's list.
  CDiscount& wildcard = Add({.payment = 1, .gsm = kAllText, .begin = "0:00", .end = "23:59"});
  CDiscount& exactSubType = Add({.payment = 1, .gsm = kAllText, .params = SubType("Alfa"),
                                 .begin = "0:00", .end = "23:59"});
  const Variant alfa = Variant::ArrayOf({"Alfa"});
  EXPECT_EQ(rules.FindRule(4, "А-92", alfa), &exactSubType);  // 211 beats 111
  EXPECT_EQ(rules.FindRule(4, "А-92", Variant::Null()), &wildcard);
  // "Beta" fails the named condition of the second rule, leaving only the wildcard.
  EXPECT_EQ(rules.FindRule(4, "А-92", Variant::ArrayOf({"Beta"})), &wildcard);

  // Identical to exactSubType but appended after it.
  CDiscount& twin = Add({.payment = 1, .gsm = kAllText, .params = SubType("Alfa"),
                         .begin = "0:00", .end = "23:59"});
  EXPECT_EQ(rules.FindRule(4, "А-92", alfa), &exactSubType);  // the tie goes to the earlier one
  EXPECT_NE(&twin, &exactSubType);

  CDiscount& exactFuel = Add({.payment = 1, .gsm = "А-92", .params = SubType("Alfa"),
                              .begin = "0:00", .end = "23:59"});
  EXPECT_EQ(rules.FindRule(4, "А-92", alfa), &exactFuel);  // 221
  EXPECT_EQ(rules.FindRule(4, "а-92", alfa), &exactSubType);  // fuel names are case-sensitive
  // Code 0 is position 0, where no rule is configured.
  EXPECT_EQ(rules.FindRule(0, "А-92", alfa), nullptr);        // another payment position
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A rule whose params are Null has no sub-type condition; payment position 2 is code 8.
TEST_F(MatchingTest, NullParamsInARuleMatchAnySubType) {
  CDiscount& legacy = Add({.payment = 2, .gsm = kAllText, .params = Variant::Null(),
                           .begin = "0:00", .end = "23:59"});
  EXPECT_EQ(rules.FindRule(8, "ДТ", Variant::ArrayOf({"ООО Ромашка"})), &legacy);
  EXPECT_EQ(rules.FindRule(8, "ДТ", Variant::Null()), &legacy);
}

// Every other condition holds, so the enabled flag alone excludes the rule.
TEST_F(MatchingTest, DisabledRulesNeverMatch) {
  Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59", .enabled = false});
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), nullptr);
}

// A begin later than the end wraps past midnight, so 22:00–6:00 covers 23:30 and 5:59. The end
// minute counts whole: 6:00:59 matches, 6:01 does not. A window from 10:00 to 10:00 matches
// nothing, not even 10:00.
TEST_F(MatchingTest, DailyWindowsAreInclusiveToTheMinute) {
  const struct {
    const char* begin;
    const char* end;
    const char* at;
    bool matches;
  } cases[] = {
      {"22:00", "6:00", "23:30", true},     {"22:00", "6:00", "5:59", true},
      {"22:00", "6:00", "6:00:59", true},   {"22:00", "6:00", "6:01", false},
      {"22:00", "6:00", "12:00", false},    {"22:00", "6:00", "22:00", true},
      {"10:00", "10:00", "10:00", false},   {"0:00", "23:59", "23:59:30", true},
      {"8:00", "12:00", "7:59:59", false},  {"8:00", "12:00", "12:00:30", true},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty list, so only its own rule can match.
    rules.Clear();
    Add({.payment = 0, .gsm = kAllText, .begin = c.begin, .end = c.end});
    At(c.at);
    EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()) != nullptr, c.matches)
        << c.begin << "-" << c.end << " at " << c.at;
  }
}

// Days 0x1F sets bits 0x01 to 0x10, Monday through Friday; each listed date gives day, month and
// whether it switches the rule on or off.
TEST_F(MatchingTest, ADayListEntryOverridesTheWeekdayInBothDirections) {
  // 2026-12-14 is a Monday (bit 0x01); 2026-03-08 is a Sunday (bit 0x40).
  CDiscount& weekdays = Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59",
                             .days = 0x1F});
  weekdays.m_DayList.m_Enabled = true;
  weekdays.m_DayList.m_Dates.emplace_back(CDate(8, 3, true));
  weekdays.m_DayList.m_Dates.emplace_back(CDate(14, 12, false));

  At("10:00", EncodeDate(2026, 3, 8));  // a Sunday, listed on
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), &weekdays);
  At("10:00", EncodeDate(2026, 12, 14));  // a Monday, listed off
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), nullptr);
  At("10:00", EncodeDate(2026, 12, 15));  // a Tuesday, not listed
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), &weekdays);
  At("10:00", EncodeDate(2026, 12, 13));  // a Sunday, not listed
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), nullptr);

  // A listed-on day scores 2, above a weekday hit: it beats an earlier rule.
  rules.Clear();
  // The first rule holds for every weekday, while the second has no weekday and relies only on its
  // listed date.
  Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59", .days = 255});
  CDiscount& holiday = Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59",
                            .days = 0});
  holiday.m_DayList.m_Enabled = true;
  holiday.m_DayList.m_Dates.emplace_back(CDate(14, 12, true));
  At("10:00", EncodeDate(2026, 12, 14));
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), &holiday);
}

// The clock reads 10:00, outside the 22:00–23:00 window, so only the test clock's 22:30 can make
// the rule match.
TEST_F(MatchingTest, TheTestClockReplacesTheClockWhileItIsSet) {
  Add({.payment = 0, .gsm = kAllText, .begin = "22:00", .end = "23:00"});
  At("10:00");
  host.testClockSet = true;
  host.testClock = EncodeDate(2026, 12, 14) + Time("22:30");
  EXPECT_NE(rules.FindRule(0, "ДТ", Variant::Null()), nullptr);
  host.testClockSet = false;
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), nullptr);
}

// Code 7 is not in the payment list. FindRule and GetPrice each raise a box, giving two, and
// GetPrice falls back to the base price.
TEST_F(MatchingTest, AnUnknownPaymentCodeShowsTheBoxOnEveryQuery) {
  Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59"});
  EXPECT_EQ(rules.FindRule(7, "ДТ", Variant::Null()), nullptr);
  EXPECT_EQ(rules.GetPrice(7, "ДТ", 10, Variant::Null()), 30);  // the base price
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Ошибка при получении размера скидки(m_param): Настроена скидка на несуществующий вид оплаты");
  EXPECT_EQ(boxes.Boxes()[0].caption, "");
}

// A default-constructed Variant differs from Variant::Null(), which would match any sub-type.
TEST_F(MatchingTest, AFailingSubTypeComparisonIsReportedAndCountsAsMet) {
  CDiscount& unassigned = Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59"});
  unassigned.m_Params = Variant();
  // Without sale parameters nothing is compared: the rule does not match.
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), nullptr);
  EXPECT_TRUE(boxes.Boxes().empty());
  // With them the comparison fails, is reported, and counts as met (score 11).
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::ArrayOf({"Alfa"})), &unassigned);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // Only the prefix is fixed; the rest of the text follows it.
  EXPECT_EQ(boxes.Boxes()[0].text.rfind("Ошибка проверки скидки : ", 0), 0u);
}

// Rows: 5% from volume 10, 1.5 off from volume 50, and a litre row from volume 100. At volume 5 no
// row applies.
TEST_F(MatchingTest, PricesUnderTheBestRule) {
  CDiscount& rule = Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59"});
  rule.SetItem(dtPercent, 10, 5);
  rule.SetItem(dtMoney, 50, 1.5L);
  rule.SetItem(dtLitre, 100, 2);
  basePrice = 30.004L;
  // The price stays unrounded only when the sale params array has a second element that is true;
  // when that element is false or missing, the price is rounded.
  const Variant keepUnrounded = Variant::ArrayOf({"", true});
  EXPECT_EQ(rules.GetPrice(0, "ДТ", 5, Variant::Null()), 30);  // no row: rounded
  EXPECT_EQ(rules.GetPrice(0, "ДТ", 5, Variant::ArrayOf({""})), 30);
  EXPECT_EQ(rules.GetPrice(0, "ДТ", 5, keepUnrounded), 30.004L);
  EXPECT_EQ(rules.GetPrice(0, "ДТ", 5, Variant::ArrayOf({"", false})), 30);
  basePrice = 30;
  // Volume 10 reaches the percentage row: 30 × 0.95 = 28.5.
  EXPECT_EQ(rules.GetPrice(0, "ДТ", 10, Variant::Null()), 30 * (1 - 5 / 100.0L));  // 28.5
  // Volume 60 reaches the money row: 30 − 1.5 = 28.5.
  EXPECT_EQ(rules.GetPrice(0, "ДТ", 60, Variant::Null()), 28.5L);
  EXPECT_EQ(rules.GetPrice(0, "ДТ", 100, Variant::Null()), 30);  // a litre row keeps the price
  EXPECT_EQ(rules.GetPrice(4, "ДТ", 10, Variant::Null()), 30);   // no rule: unrounded base price
  // The host is asked with the sale's payment code, 0 here.
  EXPECT_EQ(priceCalls.front(), "\xC4\xD2/0");                   // HostPrice(fuel, 0)
}

// Without a quantity (−1), the litres an amount buys decide which row applies, and the amount is
// then divided by that row's price.
TEST_F(MatchingTest, LitresAreMeasuredInTheLitresEachRowYields) {
  CDiscount& rule = Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59"});
  // 10% off from level 10 makes the discounted price 30 × 0.9 = 27.
  rule.SetItem(dtPercent, 10, 10);
  // 300 at 27.00 is 11.11 litres, which reaches level 10.
  EXPECT_EQ(rules.GetLitres(0, "ДТ", 300, Variant::Null(), -1), 300 / 27.0L);
  // 200 at 27.00 is 7.41 litres: the row does not qualify.
  EXPECT_EQ(rules.GetLitres(0, "ДТ", 200, Variant::Null(), -1), 200 / 30.0L);
  // A quantity of its own decides the threshold.
  EXPECT_EQ(rules.GetLitres(0, "ДТ", 200, Variant::Null(), 300), 200 / 27.0L);
  // Without a rule: the amount at the base price.
  EXPECT_EQ(rules.GetLitres(4, "ДТ", 90, Variant::Null(), -1), 3);
}

// A money row equal to the base price makes the discounted price 0, and dividing the amount by it
// would give infinity.
TEST_F(MatchingTest, ZeroDivisorsGiveNoLitresInsteadOfInfinity) {
  CDiscount& rule = Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59"});
  rule.SetItem(dtMoney, 0, 30);  // worth the whole base price
  const long double litres = rules.GetLitres(0, "ДТ", 300, Variant::Null(), -1);
  EXPECT_TRUE(std::isfinite(litres));
  EXPECT_EQ(litres, 300 / 30.0L);  // the row yields nothing, so no row qualifies
  // With a zero base price, the result is 0 both with a rule (code 0) and without one (code 4).
  basePrice = 0;
  EXPECT_EQ(rules.GetLitres(0, "ДТ", 300, Variant::Null(), -1), 0);
  EXPECT_EQ(rules.GetLitres(4, "ДТ", 300, Variant::Null(), -1), 0);
}

// Each case records one sale under one rule with one row. A percentage row applies from 0.95 × its
// level, but never above the quantity. The description shows a percentage with one decimal and
// money with two.
TEST_F(MatchingTest, SaleDescriptions) {
  const struct {
    uint8_t type;
    long double level, value, volume, quantity, amount;
    const char* text;
    long double appliedLevel;
  } cases[] = {
      {dtPercent, 10, 5, 20, 20, 570, "5.0%", 10},
      {dtPercent, 10, 5, 9.6L, 10, 288, "5.0%", 10},  // 9.6 >= 0.95 x 10
      {dtPercent, 10, 5, 9, 10, 270, "", 0},
      {dtPercent, 30, 5, 40, 20, 1140, "", 0},  // level above the quantity
      {dtMoney, 10, 1.5L, 20, 20, 570, "1.50р", 10},
      {dtLitre, 10, 2, 21, 20, 600, "2.0л", 10},  // both litre tests pass; the second wins
      {dtLitre, 10, 2, 22, 20, 600, "2л", 10},    // 22 is not below 20 + 2
      {dtLitre, 10, 2, 15, 15, 450, "2л", 10},
  };
  for (const auto& c : cases) {
    rules.Clear();
    CDiscount& rule = Add({.payment = 0, .gsm = kAllText, .begin = "0:00", .end = "23:59"});
    rule.SetItem(c.type, c.level, c.value);
    std::vector<SaleRecord> recorded;
    // The true argument comes back as the record's ka flag, and the callback receives each record
    // written.
    rules.SaveDscInfo(0, "ДТ", c.volume, c.quantity, c.amount, Variant::Null(), true,
                      [&](const SaleRecord& sale) { recorded.push_back(sale); });
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].text, c.text) << static_cast<double>(c.volume);
    EXPECT_EQ(recorded[0].level, c.appliedLevel);
    EXPECT_TRUE(recorded[0].ka);
    EXPECT_EQ(recorded[0].volume, c.volume);
    EXPECT_EQ(recorded[0].amount, c.amount);
  }
}

// Without a rule, the discount litres are (base price × volume − amount) / base price: (300 − 285)
// / 30.
TEST_F(MatchingTest, DiscountLitresOfASale) {
  std::vector<SaleRecord> recorded;
  const auto record = [&](const SaleRecord& sale) { recorded.push_back(sale); };
  rules.SaveDscInfo(0, "ДТ", 10, 10, 285, Variant::Null(), false, record);  // no rule at all
  // The amount is slightly above 30 × 10, and the discount litres are still 0.
  rules.SaveDscInfo(0, "ДТ", 10, 10, 300.005L, Variant::Null(), false, record);
  basePrice = 0;
  // A zero base price gives 0 rather than a division by zero.
  rules.SaveDscInfo(0, "ДТ", 10, 10, 285, Variant::Null(), false, record);
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].text, "");
  EXPECT_EQ(recorded[0].level, 0);
  EXPECT_EQ(recorded[0].discountLitres, (30 * 10 - 285) / 30.0L);  // 0.5 litres
  EXPECT_EQ(recorded[1].discountLitres, 0);                        // paid the base price
  EXPECT_EQ(recorded[2].discountLitres, 0);                        // no base price
}

}  // namespace
}  // namespace velnor
