// SPDX-License-Identifier: MIT
#include "engine/rule_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/discount_list.h"
#include "engine/rule_query.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "rule_builder.h"
#include "temp_dir.h"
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
      // the same payment and fuel, adjacent windows that share no minute
      {With(kStatement, "08:00", "11:59"), {{dtPercent, 0, 0}, {dtPercent, 10, 99.9L}}},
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
     {{kError, 2, "никогда не применяется: её перекрывает скидка 0"}}},
    {"OfManyAlikeRulesEachIsHiddenByTheFirst",
     {{kStatement}, {kStatement}, {kStatement}, {kStatement}},
     {{kError, 1, "никогда не применяется: её перекрывает скидка 0"},
      {kError, 2, "никогда не применяется: её перекрывает скидка 0"},
      {kError, 3, "никогда не применяется: её перекрывает скидка 0"}}},
    {"WindowsAcrossMidnightOverlap",
     {{kCashNight}, {With(kCashNight, "05:00", "07:00")}},
     {{kWarning, 1,
       "пересекается со скидкой 0 в 05:00–05:59 (ежедневно): там применяется скидка 0"}}},
    {"TouchingWindowsShareTheirCommonMinute",
     {{With(kStatement, "08:00", "12:00")}, {With(kStatement, "12:00", "14:00")}},
     {{kWarning, 1, "пересекается со скидкой 0 в 12:00 (ежедневно): там применяется скидка 0"}}},
    {"DayAndNightRulesShareBothEndMinutes",
     {{With(kCashDay, "06:00", "22:00")}, {With(kCashNight, "22:00", "06:00")}},
     {{kWarning, 1,
       "пересекается со скидкой 0 в 06:00 и 22:00 (ежедневно): там применяется скидка 0"}}},
    {"OverlapOnSomeWeekdaysNamesThem",
     {{{.payment = 0, .gsm = "ДТ", .begin = "08:00", .end = "12:00", .days = 0x01 | 0x04}},
      {{.payment = 0, .gsm = "ДТ", .begin = "10:00", .end = "14:00"}}},
     {{kWarning, 1, "пересекается со скидкой 0 в 10:00–12:00 (пн и ср): там применяется скидка 0"}}},
    // Sunday alone: the check begins on its own day, Monday 14 December 2026,
    // so Sunday is the last weekday it comes to.
    {"RulesOfOneWeekdayOverlapOnIt",
     {{{.payment = 0, .gsm = "ДТ", .days = 0x40}}, {{.payment = 0, .gsm = "ДТ", .days = 0x40}}},
     {{kError, 1, "никогда не применяется: её перекрывает скидка 0"}}},
    {"NullAndAllSubTypesAreTheSameSubType",
     {{{.payment = 0, .gsm = "ДТ", .params = Variant::Null()}}, {{.payment = 0, .gsm = "ДТ"}}},
     {{kError, 1, "никогда не применяется: её перекрывает скидка 0"}}},
    {"DayListDatesOfTheLaterRuleWinThere",
     {{{.payment = 0, .gsm = "ДТ"}},
      {{.payment = 0, .gsm = "ДТ", .days = 0x01}, {}, {{23, 2, true}}}},
     {{kWarning, 0,
       "пересекается со скидкой 1 в 08:00–12:00 (23.02): там применяется скидка 1"},
      {kWarning, 1, "пересекается со скидкой 0 в 08:00–12:00 (пн): там применяется скидка 0"}}},
    {"LaterRuleThatWinsEverywhereHidesTheEarlier",
     {{{.payment = 0, .gsm = "ДТ", .days = 0}, {}, {{23, 2, true}}},
      {{.payment = 0, .gsm = "ДТ"}, {}, {{23, 2, true}}}},
     {{kError, 0, "никогда не применяется: её перекрывает скидка 1"}}},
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
class RuleCheckFixture : public ::testing::Test {
protected:
  RuleCheckFixture() {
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

class RuleCheckTest : public RuleCheckFixture, public ::testing::WithParamInterface<CheckCase> {};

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
  EXPECT_EQ(findings[0].text, "никогда не применяется: её перекрывает скидка 1");
}

// A payment position whose code an earlier entry of the payment list has too
// is never reached: the matching looks for a code's rules at its first entry.
TEST_F(RuleCheckTest, PositionOfARepeatedCodeNeverApplies) {
  fakeHost.paymentList.Add(4, "Ведомость (копия)");
  Add({{.payment = 3, .gsm = "ДТ"}});
  Add({{.payment = 3, .gsm = "ДТ"}});
  EXPECT_EQ(rules.FindRule(4, "ДТ", Variant::Null()), nullptr);
  const std::string text =
      "у вида оплаты 3 тот же код 4, что у вида оплаты 1, а скидку по коду ищут у первого из "
      "них: правило не действует";
  EXPECT_EQ(CheckRules(rules), (std::vector<RuleFinding>{{kError, 0, text}, {kError, 1, text}}));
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

// A minute at which the finding of rule `loser` (its "№") says that another
// rule takes its place.
struct Probe {
  TDateTime moment;
  int loser;
};

struct FileCase {
  const char* name;
  // In file order. A rule without rows gets one percentage row that no other
  // rule of the case grants (its file position + 1), so that the rule the
  // matching chooses is known by its discount.
  std::vector<CheckedRule> rules;
  std::vector<RuleFinding> findings;
  std::vector<Probe> probes = {};
};

std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << c.name; }

TDateTime At(int year, int month, int day, const char* time) {
  return EncodeDate(year, month, day) + testing::Time(time);
}

const std::vector<FileCase>& FileCases() {
  const RuleFields kCash{.payment = 0, .gsm = "ДТ"};
  const RuleFields kStatement{.payment = 1, .gsm = "ДТ", .params = SubType("ООО Альфа")};
  static const std::vector<FileCase> cases = {
    {"DayAndNightRulesShareBothEndMinutes",
     {{With(kCash, "06:00", "22:00")}, {With(kCash, "22:00", "06:00")}},
     {{kWarning, 1,
       "пересекается со скидкой 0 в 06:00 и 22:00 (ежедневно): там применяется скидка 0"}},
     {{At(2026, 12, 14, "22:00"), 1}, {At(2026, 12, 19, "06:00"), 1}}},
    // Sorted by payment position the file's rules read 2, 1, 0: the dialog
    // numbers the two alike statement rules in reverse, but the module, which
    // matches in file order, chooses the first of the file where they tie.
    {"FileOrderDecidesTiesWhereTheDialogShowsTheRulesReversed",
     {{kStatement}, {kStatement}, {kCash}},
     {{kError, 1, "никогда не применяется: её перекрывает скидка 2"}},
     {{At(2026, 12, 14, "10:00"), 1}}},
    {"PartialOverlapNamesItsMinutesAndDays",
     {{kCash, {}, {}}, {With(kCash, "10:00", "14:00")},
      {{.payment = 0, .gsm = "ДТ", .begin = "11:00", .end = "13:00", .days = 0x20}}},
     {{kWarning, 1, "пересекается со скидкой 0 в 10:00–12:00 (ежедневно): там применяется скидка 0"},
      {kError, 2, "никогда не применяется: её перекрывают скидки 0 и 1"}},
     {{At(2026, 12, 14, "12:00"), 1}, {At(2026, 12, 19, "11:00"), 2}, {At(2026, 12, 19, "13:00"), 2}}},
    {"DayListDateWinsOverTheWeekday",
     {{kCash}, {{.payment = 0, .gsm = "ДТ", .days = 0x01}, {}, {{23, 2, true}}}},
     {{kWarning, 0, "пересекается со скидкой 1 в 08:00–12:00 (23.02): там применяется скидка 1"},
      {kWarning, 1, "пересекается со скидкой 0 в 08:00–12:00 (пн): там применяется скидка 0"}},
     {{At(2027, 2, 23, "08:00"), 0}, {At(2030, 2, 23, "12:00"), 0}, {At(2026, 12, 14, "12:00"), 1}}},
    // 8 March is a Sunday in 2026 and a Monday in 2027: the check looks ahead
    // to the years where the date falls on the other rule's weekday.
    {"DayListDateOverlapsOnlyWhereItFallsOnTheOtherRulesWeekday",
     {{{.payment = 0, .gsm = "ДТ", .days = 0x01}},
      {{.payment = 0, .gsm = "ДТ", .days = 0}, {}, {{8, 3, true}}}},
     {{kWarning, 0, "пересекается со скидкой 1 в 08:00–12:00 (08.03.2027): там применяется скидка 1"}},
     {{At(2027, 3, 8, "10:00"), 0}, {At(2038, 3, 8, "12:00"), 0}}},
    {"RowsOfOneLevelTheFileWrites",
     {{kCash, {{dtPercent, 10, 2}, {dtLitre, 10, 1}, {dtPercent, 0, 1}, {dtPercent, 10, 3}}}},
     {{kError, 0,
       "порог 10: строки 0, 1 и 3 файла одного порога: модуль оставляет одну строку со значением "
       "строки 3"}}},
  };
  return cases;
}

// The numbers after a finding's last colon: the rules chosen in its place.
std::vector<int> ChosenRules(const std::string& text) {
  std::vector<int> numbers;
  const std::string tail = text.substr(text.rfind(':') + 1);
  for (size_t i = 0; i < tail.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(tail[i]))) continue;
    size_t end = i;
    while (end < tail.size() && std::isdigit(static_cast<unsigned char>(tail[end]))) ++end;
    numbers.push_back(std::stoi(tail.substr(i, end - i)));
    i = end;
  }
  return numbers;
}

class RuleFileCheckTest : public RuleCheckFixture,
                          public ::testing::WithParamInterface<FileCase> {
protected:
  std::string WriteFile() {
    for (size_t i = 0; i < GetParam().rules.size(); ++i) {
      CheckedRule rule = GetParam().rules[i];
      if (rule.rows.empty()) rule.rows = {{dtPercent, 0, static_cast<long double>(i + 1)}};
      Add(rule);
    }
    const std::string file = platform::ModuleTextFromPath(dir / "rules.ini");
    rules.SaveToFile(file);
    return file;
  }

  testing::TempDir dir;
};

// Each probe asks the module's own matching, over the file as it loads it,
// which rule it chooses at a minute where the finding's rule applies, and
// finds that rule's "№" in the dialog's order by the discount it grants.
TEST_P(RuleFileCheckTest, GivesItsFindingsNamingTheRuleTheMatchingChooses) {
  const std::string file = WriteFile();
  const std::vector<RuleFinding> findings = CheckRuleFile(file, host);
  EXPECT_EQ(findings, GetParam().findings);
  CDiscountList loaded(host), shown(host);
  loaded.ReadFromFile(file);
  shown.ReadFromFile(file);
  shown.Sort();
  const auto number = [&](const CDiscount& rule) {
    for (int i = 0; i < shown.Count(); ++i) {
      if (shown.Get(i)->m_Items.front().m_Value == rule.m_Items.front().m_Value) return i;
    }
    return -1;
  };
  for (const Probe& probe : GetParam().probes) {
    clock.Set(probe.moment);
    const CDiscount& loser = *shown.Get(probe.loser);
    const Variant params = loser.SubType().kind() == SubTypeCondition::Kind::kNamed
                               ? Variant::ArrayOf({*loser.SubType().Element()})
                               : Variant::Null();
    int score = 0;
    EXPECT_TRUE(RuleApplies(loser, {loser.m_Payment, probe.moment, loser.m_Gsm, params}, score))
        << "rule " << probe.loser << " does not apply at the probe";
    const CDiscount* chosen =
        loaded.FindRule(fakeHost.paymentList.Code(loser.m_Payment), loser.m_Gsm, params);
    ASSERT_NE(chosen, nullptr);
    const int winner = number(*chosen);
    EXPECT_NE(winner, probe.loser);
    const auto finding = std::find_if(findings.begin(), findings.end(),
                                      [&](const RuleFinding& f) { return f.rule == probe.loser; });
    ASSERT_NE(finding, findings.end()) << "no finding for rule " << probe.loser;
    EXPECT_THAT(ChosenRules(finding->text), ::testing::Contains(winner))
        << Cp1251ToUtf8(finding->text);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(RuleFiles, RuleFileCheckTest, ::testing::ValuesIn(FileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Of rows of one level the loader keeps one, at the first row's place, with
// the last row's value and type: the value the check names.
TEST_F(RuleCheckTest, TheLoaderKeepsTheLastOfRowsOfOneLevel) {
  Add({{.payment = 0, .gsm = "ДТ"}, {{dtPercent, 10, 2}, {dtLitre, 10, 1}, {dtPercent, 10, 3}}});
  testing::TempDir dir;
  const std::string file = platform::ModuleTextFromPath(dir / "rules.ini");
  rules.SaveToFile(file);
  CDiscountList loaded(host);
  loaded.ReadFromFile(file);
  ASSERT_EQ(loaded.Get(0)->m_Items.size(), 1u);
  EXPECT_EQ(loaded.Get(0)->m_Items[0].m_Value, 3);
  EXPECT_EQ(loaded.Get(0)->m_Items[0].m_Type, dtPercent);
  // The loaded list has no trace of the merged rows: the file check reads them.
  EXPECT_EQ(CheckRules(loaded), std::vector<RuleFinding>{});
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
