// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "engine/compare_time.h"
#include "engine/discount_list.h"
#include "engine/texts.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

// Rows wraps the given rows into one array, the form a rule carries as its element 5.
Variant Rows(std::initializer_list<Variant> rows) { return Variant::ArrayOf(rows); }

// A row is the array [level, value, type]: the round-trip test finds the type at index 2, and the
// sharing test finds the value at index 1.
Variant Row(double level, double value, int32_t type) {
  return Variant::ArrayOf({level, value, type});
}

// The first six elements every rule array carries.
Variant SixElementRule() {
  // Elements in order: payment code, fuel, begin time, end time, enabled flag and the rows array;
  // both rows here have level 10, so a reader that merged rows by level would give one item
  // instead of two.
  return Variant::ArrayOf({int32_t{3}, "А-92", Variant::FromDate(EncodeTime(8, 0, 0)),
                           Variant::FromDate(EncodeTime(20, 0, 0)), true,
                           Rows({Row(10, 5, dtPercent), Row(10, 7, dtPercent)})});
}

TEST(RuleVariantTest, ASixElementRuleHasEveryWeekdayAnEmptyDayListAndUnassignedParams) {
  HostContext host;
  CDiscountList list(host);
  // FromVariant takes an array whose elements are rule arrays and appends one CDiscount per
  // element.
  list.FromVariant(Variant::ArrayOf({SixElementRule()}));
  ASSERT_EQ(list.Count(), 1);
  const CDiscount& rule = *list.Get(0);
  EXPECT_EQ(rule.m_Payment, 3);
  EXPECT_EQ(rule.m_Gsm, "А-92");
  EXPECT_EQ(rule.m_BegTime, EncodeTime(8, 0, 0));
  EXPECT_EQ(rule.m_EndTime, EncodeTime(20, 0, 0));
  EXPECT_TRUE(rule.m_Enabled);
  ASSERT_EQ(rule.m_Items.size(), 2u);  // rows are appended, not merged
  EXPECT_EQ(rule.m_Items[1].m_Value, 7);
  // With no element 6 the day mask comes out as 255; with no elements 7 and 8 the day list is
  // empty and disabled, and the params stay unassigned rather than Null.
  EXPECT_EQ(rule.m_Days, 255);
  EXPECT_TRUE(rule.m_DayList.m_Dates.empty());
  EXPECT_FALSE(rule.m_DayList.m_Enabled);
  EXPECT_TRUE(rule.m_Params.IsEmpty());
}

TEST(RuleVariantTest, EightAndNineElementRulesCarryWeekdaysDayListAndParams) {
  // Array(0, 7) has bounds 0..7, so eight elements; Array(0, 8) below gives nine.
  Variant eight = Variant::Array(0, 7);
  Variant nine = Variant::Array(0, 8);
  const Variant six = SixElementRule();
  // The chained assignment copies each of the first six elements into both arrays.
  for (int i = 0; i <= 5; ++i) eight[i] = nine[i] = six[i];
  eight[6] = nine[6] = int32_t{0x41};
  // Element 7 is the day list as [enabled, entry...]; the single entry (8, 3, true) is the one the
  // loop below expects to make 2027-03-08 apply.
  eight[7] = nine[7] = Variant::ArrayOf(
      {true, Variant::ArrayOf({uint16_t{8}, uint16_t{3}, true})});
  // Only the nine-element rule gets element 8, its params, here a one-text array.
  nine[8] = Variant::ArrayOf({"Alfa"});

  HostContext host;
  CDiscountList list(host);
  list.FromVariant(Variant::ArrayOf({eight, nine}));
  ASSERT_EQ(list.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.Get(i)->m_Days, 0x41);
    EXPECT_TRUE(list.Get(i)->m_DayList.m_Enabled);
    ASSERT_EQ(list.Get(i)->m_DayList.m_Dates.size(), 1u);
    EXPECT_EQ(list.Get(i)->m_DayList.MatchDate(EncodeDate(2027, 3, 8)), DayVerdict::kApplies);
  }
  // The eight-element rule has no element 8, so its params stay unassigned.
  EXPECT_TRUE(list.Get(0)->m_Params.IsEmpty());
  EXPECT_EQ(list.Get(1)->m_Params[0].ToString(), "Alfa");
}

TEST(RuleVariantTest, ToVariantAndBackKeepsEveryField) {
  HostContext host;
  CDiscountList list(host);
  auto rule = std::make_unique<CDiscount>();
  rule->m_Payment = 4;
  rule->m_Gsm = kAllText;
  // A begin time after the end time is stored as given and comes back unchanged.
  rule->m_BegTime = EncodeTime(22, 0, 0);
  rule->m_EndTime = EncodeTime(6, 0, 0);
  rule->m_Days = 0x7F;
  rule->m_Enabled = false;
  // Null params must come back as Null (IsNull), which is not the same as the unassigned state a
  // six-element rule gets.
  rule->m_Params = Variant::Null();
  // AddItem takes type, level, value, which is not the order a row is written in.
  rule->AddItem(dtMoney, 0, 1.25L);
  rule->AddItem(200, 5, 1);  // a type no row type names stays as it is
  rule->m_DayList.m_Enabled = true;
  // FillDefaultDates gives the day list the 11 dates checked after the round trip.
  FillDefaultDates(rule->m_DayList.m_Dates);
  list.Append(std::move(rule));

  const Variant form = list.ToVariant();
  // High bound 0 means one rule; the rule's high bound 8 means ToVariant wrote all nine elements,
  // params included.
  ASSERT_EQ(form.HighBound(), 0);
  EXPECT_EQ(form[0].HighBound(), 8);
  // Begin and end times are written as Date variants, not as plain doubles.
  EXPECT_EQ(form[0][2].Type(), VarType::Date);
  // Indices: rule 0, its rows (5), the second row (1), that row's type (2).
  EXPECT_EQ(form[0][5][1][2].ToInt32(), 200);

  CDiscountList back(host);
  back.FromVariant(form);
  ASSERT_EQ(back.Count(), 1);
  const CDiscount& copy = *back.Get(0);
  EXPECT_EQ(copy.m_Payment, 4);
  EXPECT_EQ(copy.m_Gsm, kAllText);
  EXPECT_EQ(copy.m_BegTime, EncodeTime(22, 0, 0));
  EXPECT_EQ(copy.m_EndTime, EncodeTime(6, 0, 0));
  EXPECT_EQ(copy.m_Days, 0x7F);
  EXPECT_FALSE(copy.m_Enabled);
  EXPECT_TRUE(copy.m_Params.IsNull());
  ASSERT_EQ(copy.m_Items.size(), 2u);
  EXPECT_EQ(copy.m_Items[0].m_Value, 1.25L);
  EXPECT_EQ(copy.m_Items[1].m_Type, 200);
  EXPECT_EQ(copy.m_DayList.m_Dates.size(), 11u);
  EXPECT_TRUE(copy.m_DayList.m_Enabled);
}

// Rows that read back alike are one Variant in the form, however many rules
// carry them; a host changing one rule's rows changes only that rule's.
TEST(RuleVariantTest, RulesWithEqualRowsShareTheirRowsUntilTheHostChangesOne) {
  struct Case {
    long double level, value;
    uint8_t type;
    bool shared;
  };
  const Case cases[] = {
      {10, 5, dtPercent, true},       // the same rows
      {10, 5, dtMoney, false},        // another type
      {10, 5.5L, dtPercent, false},   // another value
      {-0.0L, 5, dtPercent, false},   // a level of other bytes
  };
  // Each case builds two rules: the first always has rows (10, 5, percent) and (100, 0.75, money),
  // and the second has the case's first row followed by the same money row.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    HostContext host;
    CDiscountList list(host);
    for (const auto& [level, value, type] :
         {std::tuple{10.0L, 5.0L, uint8_t{dtPercent}}, std::tuple{c.level, c.value, c.type}}) {
      auto rule = std::make_unique<CDiscount>();
      rule->AddItem(type, level, value);
      rule->AddItem(dtMoney, 100, 0.75L);
      list.Append(std::move(rule));
    }
    Variant form = list.ToVariant();
    const Variant& view = form;
    // Sharing is judged by whether the two rows arrays point to the same element storage; it is
    // true only for the case whose first row equals the other rule's in level, value and type.
    EXPECT_EQ(view[0][5].Elements().data() == view[1][5].Elements().data(), c.shared);

    // Writing through the non-const form changes only the second rule's first value: the first
    // rule still reads 5, so a write to shared rows must not reach the other rule.
    form[1][5][0][1] = 9.0;
    EXPECT_EQ(view[0][5][0][1].ToDouble(), 5.0);
    EXPECT_EQ(view[1][5][0][1].ToDouble(), 9.0);
    CDiscountList back(host);
    back.FromVariant(form);
    EXPECT_EQ(back.Get(0)->m_Items[0].m_Value, 5);
    EXPECT_EQ(back.Get(1)->m_Items[0].m_Value, 9);
    // The type of the changed row survives the write and the read-back.
    EXPECT_EQ(back.Get(1)->m_Items[0].m_Type, c.type);
  }
}

TEST(RuleVariantTest, AnEmptyListIsAnEmptyArray) {
  HostContext host;
  CDiscountList list(host);
  const Variant form = list.ToVariant();
  EXPECT_TRUE(form.IsArray());
  // An empty list writes an array with high bound -1, and reading that array back gives zero
  // rules.
  EXPECT_EQ(form.HighBound(), -1);
  list.FromVariant(form);
  EXPECT_EQ(list.Count(), 0);
}

// A host's arrays may have any bounds, up to the largest int.
TEST(RuleVariantTest, ArraysEndingAtTheLargestIntAreRead) {
  constexpr int kMax = std::numeric_limits<int>::max();
  Variant rule = Variant::Array(0, 7);
  const Variant six = SixElementRule();
  for (int i = 0; i < 6; ++i) rule[i] = six[i];
  // The rows array is indexed from kMax - 1 to kMax, so the reader has to start at the array's low
  // bound rather than at 0; an int index stepped past kMax would overflow.
  Variant rows = Variant::Array(kMax - 1, kMax);
  rows[kMax - 1] = Row(10, 5, dtPercent);
  rows[kMax] = Row(20, 7, dtPercent);
  rule[5] = rows;
  // The rule has eight elements: days 31 and a day list whose entry array is shifted as well.
  rule[6] = int32_t{31};
  Variant dayList = Variant::Array(kMax - 1, kMax);
  dayList[kMax - 1] = true;
  dayList[kMax] = Variant::ArrayOf({int32_t{23}, int32_t{2}, true});
  rule[7] = dayList;
  // The outer rules array holds a single element at index kMax.
  Variant rules = Variant::Array(kMax, kMax);
  rules[kMax] = rule;
  HostContext host;
  CDiscountList list(host);
  list.FromVariant(rules);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->m_Items.size(), 2u);
  EXPECT_EQ(list.Get(0)->m_DayList.m_Dates.size(), 1u);
}

TEST(RuleVariantTest, AFaultyVariantRaisesAndKeepsTheRulesBeforeIt) {
  HostContext host;
  CDiscountList list(host);
  // A Null in place of the rules array raises.
  EXPECT_THROW(list.FromVariant(Variant::Null()), Exception);
  Variant broken = SixElementRule();
  broken[0] = "not a number";
  // The first rule is appended before the second one's text payment code raises, and it stays in
  // the list afterwards.
  EXPECT_THROW(list.FromVariant(Variant::ArrayOf({SixElementRule(), broken})), Exception);
  EXPECT_EQ(list.Count(), 1);
  // A rule array of two elements is too short and raises.
  EXPECT_THROW(list.FromVariant(Variant::ArrayOf({Variant::ArrayOf({1, 2})})), Exception);
}

}  // namespace
}  // namespace velnor
