// SPDX-License-Identifier: MIT
// The indexed FindRule against the scan in list order (FindRuleByScan):
// random rule lists drawn from small value sets, so that rules overlap, tie
// and shadow each other, asked random sales at random moments; every answer
// and every message box must be the same. Between queries the lists change by
// every mutating member, so an index that misses a change answers wrongly.
//
// VELNOR_INDEX_SEED=<n> runs the same cases from another seed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/compare_time.h"
#include "engine/discount_list.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace velnor {
namespace {

constexpr int kLists = 400;
constexpr int kQueriesPerStep = 12;
constexpr int kStepsPerList = 6;

uint32_t Seed() {
  const char* text = std::getenv("VELNOR_INDEX_SEED");
  return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20261213u;
}

// The day before the first moment drawn; the day lists name days around it.
const TDateTime kFirstDay = EncodeDate(2026, 12, 10);

class RandomRules {
public:
  explicit RandomRules(uint32_t seed) : random_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <class T>
  const T& Pick(const std::vector<T>& values) {
    return values[static_cast<size_t>(Below(static_cast<int>(values.size())))];
  }

  // A sub-type as a rule or a sale holds it: mostly the usual forms (Null,
  // [name], ["ВСЕ"]), sometimes one whose comparison converts or fails.
  Variant SubType() {
    switch (Below(14)) {
      case 0: return Variant::Null();
      case 1: return Variant();                   // unassigned
      case 2: return Variant("Альфа");            // no array
      case 3: return Variant::ArrayOf({Variant(5)});
      case 4: return Variant::ArrayOf({Variant("5")});
      case 5: return Variant::Array(0, -1);       // no element 0
      case 6: {                                   // element 0 outside the bounds
        Variant shifted = Variant::Array(1, 1);
        shifted[1] = Variant("Альфа");
        return shifted;
      }
      case 7: return Variant::ArrayOf({Variant()});
      case 8:
      case 9: return Variant::ArrayOf({Variant(kAllText)});
      default: return Variant::ArrayOf({Variant(Pick(names_))});
    }
  }

  std::string Fuel() { return Chance(30) ? std::string(kAllText) : Pick(fuels_); }

  TDateTime Minute() { return EncodeTime(Below(24), Below(4) * 15 + Below(2), Chance(20) ? 59 : 0); }

  std::unique_ptr<CDiscount> Rule() {
    auto rule = std::make_unique<CDiscount>();
    rule->m_Payment = Below(5) - (Chance(5) ? 1 : 0);  // 4 and -1 are no host position
    rule->m_Gsm = Fuel();
    rule->m_Params = SubType();
    rule->m_Enabled = Chance(85);
    rule->m_Days = Chance(40) ? kAllWeekdays : static_cast<uint8_t>(Below(256));
    if (Chance(50)) {
      rule->m_BegTime = EncodeTime(0, 0, 0);
      rule->m_EndTime = EncodeTime(23, 59, 59);
    } else {
      rule->m_BegTime = Minute();  // ends before the beginning cross midnight
      rule->m_EndTime = Chance(10) ? rule->m_BegTime : Minute();
    }
    if (Chance(2)) rule->m_EndTime = Chance(50) ? NAN : 1.0e7;  // an invalid time
    if (Chance(30)) {
      rule->m_DayList.m_Enabled = Chance(80);
      for (int d = Below(4); d > 0; --d) {
        const DateParts day = DecodeDate(kFirstDay + Below(9));
        rule->m_DayList.m_Dates.emplace_back(
            CDate(static_cast<uint16_t>(day.day), static_cast<uint16_t>(day.month), Chance(60)));
      }
    }
    return rule;
  }

  TDateTime Moment() {
    if (Chance(1)) return NAN;
    return kFirstDay + Below(9) + Minute();
  }

private:
  std::mt19937 random_;
  const std::vector<std::string> names_{"Альфа", "Бета", "Гамма", ""};
  const std::vector<std::string> fuels_{"АИ-92", "АИ-95", "ДТ", ""};
};

std::string Describe(const Variant& value) {
  if (value.IsArray()) {
    std::string text = "[";
    for (int i = value.LowBound(); i <= value.HighBound(); ++i) text += Describe(value[i]) + ",";
    return text + "]";
  }
  if (value.IsNull()) return "Null";
  if (value.IsEmpty()) return "Unassigned";
  return std::string(value.TypeName()) + ":" + value.ToString();
}

class RuleIndexTest : public ::testing::Test {
protected:
  RuleIndexTest() {
    // Codes 0, 10, 20, 30 at positions 0..3; code 10 also at position 4,
    // which the first entry shadows.
    fakeHost.paymentList.Add(0, "Наличные").Add(10, "Ведомость").Add(20, "Карта").Add(30, "Договор");
    fakeHost.paymentList.Add(10, "Ведомость 2");
    host.paymentList = &fakeHost.paymentList;
    host.clock = &clock;
  }

  // Asks both ways and compares the rule and the boxes.
  void Compare(RandomRules& random, const std::string& step) {
    const int32_t code = random.Pick(std::vector<int32_t>{0, 10, 20, 30, 40});
    const std::string fuel = random.Chance(10) ? std::string(kAllText) : random.Fuel();
    Variant params = random.SubType();
    if (params.IsArray() && random.Chance(20)) params = Variant::ArrayOf({params, Variant(true)});
    const TDateTime moment = random.Moment();
    host.testClockSet = random.Chance(50);
    host.testClock = moment;
    clock.Set(moment);

    boxes.ClearBoxes();
    const CDiscount* indexed = rules.FindRule(code, fuel, params);
    const auto indexedBoxes = boxes.Boxes();
    boxes.ClearBoxes();
    const CDiscount* scanned = rules.FindRuleByScan(code, fuel, params);
    const auto scannedBoxes = boxes.Boxes();

    std::ostringstream sale;
    sale << step << ": code " << code << ", fuel '" << fuel << "', sub-type " << Describe(params)
         << ", moment " << moment << " over " << rules.Count() << " rules";
    ASSERT_EQ(rules.IndexOf(indexed), rules.IndexOf(scanned)) << sale.str();
    ASSERT_EQ(indexedBoxes.size(), scannedBoxes.size()) << sale.str();
    for (size_t i = 0; i < scannedBoxes.size(); ++i) {
      EXPECT_EQ(indexedBoxes[i].text, scannedBoxes[i].text) << sale.str();
      EXPECT_EQ(indexedBoxes[i].caption, scannedBoxes[i].caption) << sale.str();
    }
    ++queries;
    if (scanned) ++found;
  }

  // Changes the list by one of its mutating members, or a listed rule in place
  // through Get.
  std::string Mutate(RandomRules& random) {
    switch (random.Below(9)) {
      case 0: {
        auto rule = random.Rule();
        const int index = rules.Count() > 0 && random.Chance(50) ? random.Below(rules.Count()) : -1;
        rules.Store(rule, index);
        return "Store";
      }
      case 1:
        if (rules.Count() > 0) rules.Delete(random.Below(rules.Count()));
        return "Delete";
      case 2: rules.Sort(); return "Sort";
      case 3: {
        const Variant form = rules.ToVariant();
        rules.FromVariant(form);
        return "FromVariant";
      }
      case 4:
        if (rules.Count() > 0) rules.Get(random.Below(rules.Count()))->m_Enabled ^= true;
        return "Get and enable";
      case 5:
        if (rules.Count() > 0) rules.Get(random.Below(rules.Count()))->m_Gsm = random.Fuel();
        return "Get and refuel";
      case 6:
        if (rules.Count() > 0) rules.Get(random.Below(rules.Count()))->m_Params = random.SubType();
        return "Get and change the sub-type";
      case 7:
        if (random.Chance(20)) rules.Clear();
        return "Clear";
      default: rules.Append(random.Rule()); return "Append";
    }
  }

  testing::FakeHost fakeHost;
  platform::FixedClock clock;
  HostContext host;
  CDiscountList rules{host};
  platform::RecordingMessageBoxer boxes;
  int queries = 0;
  int found = 0;
};

TEST_F(RuleIndexTest, ChoosesWhatTheScanChoosesWithTheSameBoxes) {
  const uint32_t seed = Seed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  RandomRules random(seed);
  for (int list = 0; list < kLists && !HasFatalFailure(); ++list) {
    rules.Clear();
    for (int n = random.Below(60); n > 0; --n) rules.Append(random.Rule());
    std::string step = "list " + std::to_string(list);
    for (int s = 0; s < kStepsPerList && !HasFatalFailure(); ++s) {
      for (int q = 0; q < kQueriesPerStep && !HasFatalFailure(); ++q) Compare(random, step);
      step = "list " + std::to_string(list) + " after " + Mutate(random);
    }
  }
  if (HasFatalFailure()) return;
  // The draws must reach both answers, or the comparison proves little.
  EXPECT_GT(found, queries / 5);
  EXPECT_LT(found, queries);
}

// A rule that several groups could hold is found in the group of its best
// score, and a tie between groups goes to the earlier rule.
TEST_F(RuleIndexTest, TiesAcrossGroupsGoToTheEarlierRule) {
  clock.Set(EncodeDate(2026, 12, 14) + EncodeTime(10, 0, 0));  // a Monday
  const auto add = [&](const std::string& fuel, Variant params, uint8_t days, bool dayListOn) -> CDiscount& {
    auto rule = std::make_unique<CDiscount>();
    rule->m_Payment = 0;
    rule->m_Gsm = fuel;
    rule->m_Params = std::move(params);
    rule->m_BegTime = EncodeTime(0, 0, 0);
    rule->m_EndTime = EncodeTime(23, 59, 0);
    rule->m_Days = days;
    rule->m_DayList.m_Enabled = dayListOn;
    if (dayListOn) rule->m_DayList.m_Dates.emplace_back(CDate(14, 12, true));
    return rules.Append(std::move(rule));
  };
  const Variant alfa = Variant::ArrayOf({Variant("Альфа")});
  // An irregular sub-type (unassigned) scores 0 for it and 10 + 3 here: 13,
  // against the wildcard fuel's 110 + 1.
  add(kAllText, Variant(), 255, true);
  const CDiscount& weekday = add(kAllText, Variant::Null(), 255, false);       // 111
  const CDiscount& holiday = add(kAllText, Variant::Null(), 0, true);          // 112
  const CDiscount& both = add(kAllText, Variant::ArrayOf({Variant(kAllText)}), 255, true);  // 113
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), &both);
  EXPECT_EQ(rules.FindRule(0, "ДТ", alfa), &both);
  rules.Get(3)->m_DayList.m_Enabled = false;  // 111 now: below the day list's 112
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), &holiday);
  rules.Get(2)->m_Enabled = false;  // 111 and 111: the earlier rule
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), &weekday);
  EXPECT_NE(&weekday, &both);
  const CDiscount& exactFuel = add("ДТ", Variant::Null(), 255, false);  // 121
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), &exactFuel);
  const CDiscount& exactSubType = add(kAllText, alfa, 255, false);  // 211
  EXPECT_EQ(rules.FindRule(0, "ДТ", alfa), &exactSubType);
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::ArrayOf({Variant("Бета")})), &exactFuel);
}

}  // namespace
}  // namespace velnor
