// SPDX-License-Identifier: MIT
// A rule's sub-type condition read one way everywhere: each case of the table
// gives the reading (kind, element 0, the value Store compares) and how sales
// without a sub-type, with the named one and with another meet it; the
// matching, by index and by scan, and the rule check must all answer as that
// reading says.
#include "engine/sub_type_condition.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/discount_list.h"
#include "engine/rule_check.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "rule_builder.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using testing::FakeHost;
using testing::MakeRule;
using testing::SubType;
using Kind = SubTypeCondition::Kind;

// How a sale meets the condition; kError: the comparison raises, and the
// matching shows a box and counts the condition as met without score.
enum class Met { kNo, kAny, kExact, kError };

struct SubTypeCase {
  const char* name;
  Variant params;
  Kind kind;
  std::optional<std::string> element;  // element 0 as text
  std::optional<std::string> value;    // what Store compares; none: it raises
  Met withoutSubType, alfa, beta;      // sales: Null, ["Альфа"], ["Бета"]
};

Variant Shifted(int low, std::vector<Variant> elements) {
  Variant array = Variant::Array(low, low + static_cast<int>(elements.size()) - 1);
  for (size_t i = 0; i < elements.size(); ++i) array[low + static_cast<int>(i)] = elements[i];
  return array;
}

// Built on first use: the cases read the engine's wildcard text.
const std::vector<SubTypeCase>& Cases() {
  static const std::vector<SubTypeCase> cases = {
      {"Null", Variant::Null(), Kind::kAny, std::nullopt, kAllText, Met::kAny, Met::kAny, Met::kAny},
      {"All", SubType(kAllText), Kind::kAny, kAllText, kAllText, Met::kAny, Met::kAny, Met::kAny},
      {"Name", SubType("Альфа"), Kind::kNamed, "Альфа", "Альфа", Met::kNo, Met::kExact, Met::kNo},
      {"NameAtIndexZeroOfAnArrayFromMinusOne", Shifted(-1, {Variant("Бета"), Variant("Альфа")}),
       Kind::kNamed, "Альфа", "Альфа", Met::kNo, Met::kExact, Met::kNo},
      {"ArrayFromOne", Shifted(1, {Variant("Альфа")}), Kind::kUnreadable, std::nullopt,
       std::nullopt, Met::kError, Met::kError, Met::kError},
      {"EmptyArray", Variant::Array(0, -1), Kind::kUnreadable, std::nullopt, std::nullopt,
       Met::kError, Met::kError, Met::kError},
      {"TextThatIsNoArray", Variant("Альфа"), Kind::kUnreadable, std::nullopt, std::nullopt,
       Met::kNo, Met::kError, Met::kError},
      {"Unassigned", Variant(), Kind::kUnreadable, std::nullopt, std::nullopt, Met::kNo,
       Met::kError, Met::kError},
      {"NumberThatCannotBeComparedWithAll", Variant::ArrayOf({Variant(5)}), Kind::kUnreadable, "5",
       "5", Met::kError, Met::kError, Met::kError},
  };
  return cases;
}

const Variant& Sale(int which) {
  static const Variant sales[] = {Variant::Null(), SubType("Альфа"), SubType("Бета")};
  return sales[which];
}

Met Expected(const SubTypeCase& c, int sale) {
  const Met met[] = {c.withoutSubType, c.alfa, c.beta};
  return met[sale];
}

const char* const kSaleNames[] = {"a sale without a sub-type", "a sale of Альфа", "a sale of Бета"};

// A host with the statement (code 4) at position 0, which lists no
// sub-types, selling ДТ at 50, on Monday 2026-12-14 at 10:00.
class SubTypeConditionTest : public ::testing::TestWithParam<SubTypeCase> {
protected:
  SubTypeConditionTest() {
    fakeHost.paymentList.Add(4, "Ведомость +");
    fakeHost.Answer(kRequestFuelNames, FakeHost::Strings({"ДТ"}));
    fakeHost.Answer(kRequestSubTypes, 4, FakeHost::Strings({}));
    host.paymentList = &fakeHost.paymentList;
    host.hostRequest = FakeHost::RequestProc;
    host.hostPrice = [](const char*, uint8_t) -> long double { return 50; };
    clock.Set(EncodeDate(2026, 12, 14) + testing::Time("10:00"));
    host.clock = &clock;
  }

  // The case's rule: every fuel, all day, every weekday, so that it scores
  // 100 + 10 + 1 for any sub-type, 200 + 10 + 1 for the named one and
  // 10 + 1 where the comparison fails.
  CDiscount& AddCaseRule() {
    return rules.Append(
        MakeRule({.payment = 0, .gsm = kAllText, .params = GetParam().params, .begin = "00:00",
                  .end = "23:59"}));
  }

  FakeHost fakeHost;
  platform::FixedClock clock;
  HostContext host;
  CDiscountList rules{host};
  platform::RecordingMessageBoxer boxes;
};

TEST_P(SubTypeConditionTest, ReadsTheKindElementZeroAndTheValueStoreCompares) {
  const SubTypeCase& c = GetParam();
  const SubTypeCondition condition(c.params);
  EXPECT_EQ(condition.kind(), c.kind);
  ASSERT_EQ(condition.Element() != nullptr, c.element.has_value());
  if (c.element) {
    EXPECT_EQ(condition.Element()->ToString(), *c.element);
  }
  if (c.kind == Kind::kNamed) {
    ASSERT_NE(condition.Name(), nullptr);
    EXPECT_EQ(*condition.Name(), *c.element);
  } else {
    EXPECT_EQ(condition.Name(), nullptr);
  }
  if (c.value) {
    EXPECT_EQ(condition.Value().ToString(), *c.value);
  } else {
    EXPECT_THROW(condition.Value(), Exception);
  }
  for (int sale = 0; sale < 3; ++sale) {
    SCOPED_TRACE(kSaleNames[sale]);
    switch (Expected(c, sale)) {
      case Met::kNo: EXPECT_EQ(condition.Match(Sale(sale)), SubTypeMatch::kNo); break;
      case Met::kAny: EXPECT_EQ(condition.Match(Sale(sale)), SubTypeMatch::kAny); break;
      case Met::kExact: EXPECT_EQ(condition.Match(Sale(sale)), SubTypeMatch::kExact); break;
      case Met::kError: EXPECT_THROW(condition.Match(Sale(sale)), Exception); break;
    }
  }
}

TEST_P(SubTypeConditionTest, TheMatchingByIndexAndByScanAnswersAsTheReadingSays) {
  const CDiscount& rule = AddCaseRule();
  // Scores 100 + 20 + 1 on ДТ: above any sub-type's 111, below the named one's 211.
  const CDiscountList& list = rules;
  for (const bool withRival : {false, true}) {
    if (withRival)
      rules.Append(MakeRule({.payment = 0, .gsm = "ДТ", .params = Variant::Null(),
                             .begin = "00:00", .end = "23:59"}));
    const CDiscount* rival = withRival ? list.Get(1) : nullptr;
    for (int sale = 0; sale < 3; ++sale) {
      SCOPED_TRACE(std::string(kSaleNames[sale]) + (withRival ? ", beside a rival" : ", alone"));
      const Met met = Expected(GetParam(), sale);
      const CDiscount* expected = met == Met::kExact || (met != Met::kNo && !withRival) ? &rule : rival;
      for (const bool byScan : {false, true}) {
        boxes.ClearBoxes();
        const CDiscount* chosen = byScan ? rules.FindRuleByScan(4, "ДТ", Sale(sale))
                                         : rules.FindRule(4, "ДТ", Sale(sale));
        EXPECT_EQ(chosen, expected) << (byScan ? "scan" : "index");
        ASSERT_EQ(boxes.Boxes().size(), met == Met::kError ? 1u : 0u) << (byScan ? "scan" : "index");
        if (met == Met::kError) {
          EXPECT_EQ(boxes.Boxes()[0].text.rfind("Ошибка проверки скидки : ", 0), 0u);
        }
      }
    }
  }
}

// Two equal rules of the case: a named sub-type the host does not list is
// noted, and the first hides the second unless the matching cannot read
// their condition, which leaves them out of the test (and shows no box).
TEST_P(SubTypeConditionTest, TheRuleCheckReadsItAsTheMatchingDoes) {
  AddCaseRule();
  AddCaseRule();
  std::vector<RuleFinding> expected;
  if (GetParam().kind == Kind::kNamed) {
    const std::string note = "подвида «" + *GetParam().element + "» нет у вида оплаты «Ведомость +»";
    expected.push_back({FindingSeverity::kNote, 0, note});
    expected.push_back({FindingSeverity::kNote, 1, note});
  }
  if (GetParam().kind != Kind::kUnreadable) {
    expected.push_back({FindingSeverity::kError, 1, "никогда не применяется: её перекрывает скидка 0"});
  }
  const std::vector<RuleFinding> findings = CheckRules(rules);
  ASSERT_EQ(findings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(findings[i].severity, expected[i].severity) << i;
    EXPECT_EQ(findings[i].rule, expected[i].rule) << i;
    EXPECT_EQ(findings[i].text, expected[i].text) << i;
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Conditions, SubTypeConditionTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velnor
