#include "engine/rule_check.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/discount_list.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "rule_builder.h"
#include "velnor7/cp1251.h"

namespace velnor {

void PrintTo(const RuleFinding& finding, std::ostream* out) {
  *out << Cp1251ToUtf8(SeverityText(finding.severity)) << ": правило " << finding.rule << ": "
       << Cp1251ToUtf8(finding.text);
}

bool operator==(const RuleFinding& a, const RuleFinding& b) {
  return a.severity == b.severity && a.rule == b.rule && a.text == b.text;
}

namespace {

using testing::FakeHost;
using testing::MakeRule;
using testing::RuleFields;
using testing::SubType;
using testing::Time;

// Base prices: А-92 50, ДТ 60; a fuel the host does not sell costs 0.
long double HostPrice(const char* fuel, uint8_t /*code*/) {
  const std::string name = fuel ? fuel : "";
  return name == "А-92" ? 50 : name == "ДТ" ? 60 : 0;
}

struct Row {
  uint8_t type;
  long double level;
  long double value;
};

struct CheckedRule {
  RuleFields fields;
  std::vector<Row> rows = {};     // appended as given, repeated levels too
  std::vector<CDate> listed = {};  // an enabled day list when there is any
};

struct CheckCase {
  const char* name;
  std::vector<CheckedRule> rules;
  std::vector<RuleFinding> findings;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) { return out << c.name; }

constexpr auto kError = FindingSeverity::kError;
constexpr auto kWarning = FindingSeverity::kWarning;
constexpr auto kNote = FindingSeverity::kNote;

RuleFields With(RuleFields fields, const char* begin, const char* end) {
  fields.begin = begin;
  fields.end = end;
  return fields;
}

// Built on first use: the rules' defaults read the engine's wildcard text.
const std::vector<CheckCase>& Cases() {
  // Rules of the host below: cash (position 0), the statement with its
  // contractor (1), the contract (2).
  const RuleFields kCashDay{.payment = 0, .gsm = "ВСЕ", .begin = "06:00", .end = "21:59"};
  const RuleFields kCashNight{.payment = 0, .gsm = "ВСЕ", .begin = "22:00", .end = "05:59"};
  const RuleFields kStatement{.payment = 1, .gsm = "ДТ", .params = SubType("ООО Альфа"),
                            .begin = "00:00", .end = "23:59:59"};
  static const std::vector<CheckCase> cases = {
    {"CleanListGivesNone",
     {{kCashDay, {{dtPercent, 20, 2}, {dtPercent, 40, 3}}},
      {kCashNight, {{dtMoney, 0, 1}, {dtMoney, 30, 49.99L}}},
      // the same payment and fuel, windows that only touch: the editor takes them
      {With(kStatement, "08:00", "12:00"), {{dtPercent, 0, 0}, {dtPercent, 10, 99.9L}}},
      {With(kStatement, "12:00", "14:00"), {{dtLitre, 10, 1}}},
      // other sub-type, other fuel: no overlap
      {{.payment = 1, .gsm = "ДТ", .params = Variant::Null()}},
      {{.payment = 1, .gsm = "А-92", .params = SubType("ООО Альфа")}},
      // no weekday, but the day list in force switches a date on
      {{.payment = 2, .gsm = "ДТ", .params = SubType("Заря"), .days = 0}, {}, {{23, 2, true}}}},
     {}},
    {"WindowThatBeginsWhereItEndsNeverApplies",
     {{With(kCashDay, "10:00", "10:00:30")}},
     {{kError, 0, "период с 10:00 по 10:00 начинается там, где кончается: правило не действует"}}},
    {"NoWeekdayAndNoDateSwitchedOnNeverApplies",
     {{{.payment = 0, .gsm = "ВСЕ", .days = 0}},
      {{.payment = 0, .gsm = "ДТ", .days = 0x80}},
      {{.payment = 0, .gsm = "А-92", .days = 0}, {}, {{8, 3, false}}}},
     {{kError, 0, "не отмечены ни дни недели, ни даты списка: правило не действует"},
      {kError, 1, "не отмечены ни дни недели, ни даты списка: правило не действует"},
      {kError, 2, "не отмечены ни дни недели, ни даты списка: правило не действует"}}},
    {"PaymentPositionBeyondTheHostListNeverApplies",
     {{{.payment = 3, .gsm = "ДТ"}}, {{.payment = -1, .gsm = "ДТ"}}},
     {{kError, 0, "вида оплаты 3 нет среди 3 видов оплаты АЗС: правило не действует"},
      {kError, 1, "вида оплаты -1 нет среди 3 видов оплаты АЗС: правило не действует"}}},
    {"FuelTheHostDoesNotSellNeverApplies",
     {{{.payment = 0, .gsm = "А-76"}}, {{.payment = 0, .gsm = "дт"}}},
     {{kError, 0, "ГСМ «А-76» на АЗС не продаётся: правило не действует"},
      {kError, 1, "ГСМ «дт» на АЗС не продаётся: правило не действует"}}},
    {"DisabledRuleIsNoted",
     {{{.payment = 0, .gsm = "ДТ", .enabled = false}}},
     {{kNote, 0, "правило выключено"}}},
    {"SubTypeTheHostDoesNotListIsNoted",
     {{{.payment = 1, .gsm = "ДТ", .params = SubType("ООО Бета")}},
      {{.payment = 0, .gsm = "ДТ", .params = SubType("ООО Альфа")}}},
     {{kNote, 0, "подвида «ООО Бета» нет у вида оплаты «Ведомость +»"},
      {kNote, 1, "подвида «ООО Альфа» нет у вида оплаты «Наличные»"}}},
    {"EqualRulesLeaveTheLaterHiddenByTheEarlier",
     {{kStatement}, {{.payment = 0, .gsm = "ДТ"}}, {kStatement}},
     {{kWarning, 2,
       "пересекается с правилом 0: там, где действуют оба, применяется правило 0"}}},
    {"OfManyAlikeRulesEachNamesTheFirst",
     {{kStatement}, {kStatement}, {kStatement}, {kStatement}},
     {{kWarning, 1, "пересекается с правилом 0: там, где действуют оба, применяется правило 0"},
      {kWarning, 2, "пересекается с правилом 0: там, где действуют оба, применяется правило 0"},
      {kWarning, 3, "пересекается с правилом 0: там, где действуют оба, применяется правило 0"}}},
    {"WindowsAcrossMidnightOverlap",
     {{kCashNight}, {With(kCashNight, "05:00", "07:00")}},
     {{kWarning, 1,
       "пересекается с правилом 0: там, где действуют оба, применяется правило 0"}}},
    // Wednesday alone: the year of the check, 2026, begins on a Thursday, so
    // Wednesday is the last weekday the check comes to.
    {"RulesOfOneWeekdayOverlapOnIt",
     {{{.payment = 0, .gsm = "ДТ", .days = 0x04}}, {{.payment = 0, .gsm = "ДТ", .days = 0x04}}},
     {{kWarning, 1,
       "пересекается с правилом 0: там, где действуют оба, применяется правило 0"}}},
    {"NullAndAllSubTypesAreTheSameSubType",
     {{{.payment = 0, .gsm = "ДТ", .params = Variant::Null()}}, {{.payment = 0, .gsm = "ДТ"}}},
     {{kWarning, 1,
       "пересекается с правилом 0: там, где действуют оба, применяется правило 0"}}},
    {"DayListDatesOfTheLaterRuleWinThere",
     {{{.payment = 0, .gsm = "ДТ"}},
      {{.payment = 0, .gsm = "ДТ", .days = 0x01}, {}, {{23, 2, true}}}},
     {{kWarning, 1,
       "пересекается с правилом 0: там, где действуют оба, применяется правило 0, а в даты "
       "списка правила 1 — правило 1"}}},
    {"LaterRuleThatWinsEverywhereHidesTheEarlier",
     {{{.payment = 0, .gsm = "ДТ", .days = 0}, {}, {{23, 2, true}}},
      {{.payment = 0, .gsm = "ДТ"}, {}, {{23, 2, true}}}},
     {{kWarning, 0,
       "пересекается с правилом 1: там, где действуют оба, применяется правило 1"}}},
    {"RulesThatNeverApplyHideNothing",
     {{{.payment = 0, .gsm = "А-76"}}, {{.payment = 0, .gsm = "А-76"}},
      {{.payment = 0, .gsm = "ДТ", .enabled = false}}, {{.payment = 0, .gsm = "ДТ"}}},
     {{kError, 0, "ГСМ «А-76» на АЗС не продаётся: правило не действует"},
      {kError, 1, "ГСМ «А-76» на АЗС не продаётся: правило не действует"},
      {kNote, 2, "правило выключено"}}},
    {"UnreadableSubTypeConditionsAreLeftOutOfTheOverlapTest",
     {{{.payment = 0, .gsm = "ДТ", .params = Variant::Array(0, -1)}},
      {{.payment = 0, .gsm = "ДТ", .params = Variant::Array(0, -1)}}},
     {}},
    {"PercentOutside0To100IsAnError",
     {{{.payment = 0, .gsm = "ДТ"}, {{dtPercent, 0, -5}, {dtPercent, 10, 100}, {dtPercent, 20, 120}}}},
     {{kError, 0, "порог 0: скидка -5% меньше 0: цена растёт"},
      {kError, 0, "порог 10: скидка 100% не меньше 100%: цена доходит до 0"},
      {kError, 0, "порог 20: скидка 120% не меньше 100%: цена доходит до 0"}}},
    {"MoneyNotBelowTheLowestPriceIsAnError",
     {{{.payment = 0, .gsm = "А-92"}, {{dtMoney, 0, 50}, {dtMoney, 10, -1}}},
      {{.payment = 0, .gsm = "ДТ"}, {{dtMoney, 0, 55}}},
      {{.payment = 1, .gsm = "ВСЕ"}, {{dtMoney, 0, 55}}},
      {{.payment = 0, .gsm = "А-76"}, {{dtMoney, 0, 55}}}},
     {{kError, 0, "порог 0: скидка 50.00р не меньше цены 50.00р: цена доходит до 0"},
      {kError, 0, "порог 10: скидка -1.00р меньше 0: цена растёт"},
      {kError, 2, "порог 0: скидка 55.00р не меньше цены 50.00р: цена доходит до 0"},
      {kError, 3, "ГСМ «А-76» на АЗС не продаётся: правило не действует"}}},
    {"TwoRowsOfOneLevelAreAnError",
     {{{.payment = 0, .gsm = "ДТ"}, {{dtPercent, 10, 2}, {dtLitre, 10, 1}, {dtPercent, 10, 3}}}},
     {{kError, 0, "порог 10: две строки, действует только последняя"}}},
  };
  return cases;
}

// A host with cash (code 0), the statement (4, contractor "ООО Альфа") and the
// contract (8, "Заря"), selling А-92 and ДТ, on Monday 14 December 2026.
class RuleCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
  RuleCheckTest() {
    fakeHost.paymentList.Add(0, "Наличные").Add(4, "&Ведомость +").Add(8, "Договорной");
    fakeHost.Answer(kRequestFuelNames, FakeHost::Strings({"А-92", "ДТ"}));
    fakeHost.Answer(kRequestSubTypes, 0, FakeHost::Strings({}));
    fakeHost.Answer(kRequestSubTypes, 4, FakeHost::Strings({"ООО Альфа"}));
    fakeHost.Answer(kRequestSubTypes, 8, FakeHost::Strings({"Заря"}));
    host.paymentList = &fakeHost.paymentList;
    host.hostRequest = FakeHost::RequestProc;
    host.hostPrice = HostPrice;
    clock.Set(EncodeDate(2026, 12, 14) + Time("10:00"));
    host.clock = &clock;
  }

  void Add(const CheckedRule& wanted) {
    CDiscount& rule = rules.Append(MakeRule(wanted.fields));
    for (const Row& row : wanted.rows) rule.AddItem(row.type, row.level, row.value);
    for (const CDate& date : wanted.listed) rule.m_DayList.m_Dates.emplace_back(date);
    rule.m_DayList.m_Enabled = !wanted.listed.empty();
  }

  FakeHost fakeHost;
  platform::FixedClock clock;
  HostContext host;
  CDiscountList rules{host};
  platform::RecordingMessageBoxer boxes;
};

TEST_P(RuleCheckTest, GivesItsFindings) {
  for (const CheckedRule& rule : GetParam().rules) Add(rule);
  EXPECT_EQ(CheckRules(rules), GetParam().findings);
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(RuleLists, RuleCheckTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The winner where two rules overlap is the matching's own: the same list
// answers a sale at a moment inside the overlap with the rule the finding names.
TEST_F(RuleCheckTest, NamesTheRuleTheMatchingChooses) {
  Add({{.payment = 0, .gsm = "ДТ", .days = 0}, {}, {{23, 2, true}}});
  Add({{.payment = 0, .gsm = "ДТ"}, {}, {{23, 2, true}}});
  clock.Set(EncodeDate(2026, 2, 23) + Time("10:00"));
  EXPECT_EQ(rules.FindRule(0, "ДТ", Variant::Null()), rules.Get(1));
  const std::vector<RuleFinding> findings = CheckRules(rules);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].rule, 0);
  EXPECT_NE(findings[0].text.find("применяется правило 1"), std::string::npos);
}

TEST_F(RuleCheckTest, HostDataThatCannotBeHadRaises) {
  Add({{.payment = 0, .gsm = "ВСЕ"}});
  fakeHost.Answer(kRequestFuelNames, Variant());
  EXPECT_THROW(CheckRules(rules), Exception);
  fakeHost.Answer(kRequestFuelNames, FakeHost::Strings({"ДТ"}));
  fakeHost.Fail(kRequestSubTypes, "нет связи");
  Add({{.payment = 1, .gsm = "ДТ", .params = SubType("ООО Альфа")}});
  EXPECT_THROW(CheckRules(rules), Exception);
  host.hostRequest = nullptr;
  EXPECT_THROW(CheckRules(rules), Exception);
}

TEST(FindingsSummaryTest, CountsBySeverityOrSaysThereIsNone) {
  EXPECT_EQ(FindingsSummary({}), "Замечаний нет");
  EXPECT_EQ(FindingsSummary({{kNote, 0, "a"}, {kError, 1, "b"}, {kNote, 2, "c"}}),
            "ошибок: 1, предупреждений: 0, замечаний: 2");
  EXPECT_TRUE(HasErrors({{kNote, 0, "a"}, {kError, 1, "b"}}));
  EXPECT_FALSE(HasErrors({{kNote, 0, "a"}, {kWarning, 1, "b"}}));
}

}  // namespace
}  // namespace velnor
