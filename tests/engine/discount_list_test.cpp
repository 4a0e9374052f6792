// SPDX-License-Identifier: MIT
#include "engine/discount_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/rule_builder.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/message_box.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using testing::FakeHost;
using testing::MakeRule;
using testing::RuleFields;
using testing::SubType;

// Each test gets its own host context and an empty list built on it. host is declared before list
// because members are constructed in declaration order, and the list is handed host when it is
// built.
class DiscountListTest : public ::testing::Test {
protected:
  // Appends rules unchecked and returns them in list order.
  std::vector<CDiscount*> Fill(std::initializer_list<RuleFields> rulesWanted) {
    std::vector<CDiscount*> rules;
    // Append returns a reference to the rule the list now holds, so each pointer names the very
    // object stored, which the identity checks compare against.
    for (const RuleFields& wanted : rulesWanted) rules.push_back(&list.Append(MakeRule(wanted)));
    return rules;
  }
  // Reads the list back through Count and Get. This gives the present order as pointers that
  // compare directly with what Fill returned.
  std::vector<CDiscount*> Rules() {
    std::vector<CDiscount*> rules;
    for (int i = 0; i < list.Count(); ++i) rules.push_back(list.Get(i));
    return rules;
  }

  HostContext host;
  CDiscountList list{host};
};

// --- Get, IndexOf, Delete --------------------------------------------------

TEST_F(DiscountListTest, GetAndIndexOfGoByIdentity) {
  // Rules 0 and 2 have equal fields. Finding each at its own position shows that the lookup
  // compares addresses, not contents.
  const auto rules = Fill({{.payment = 1}, {.payment = 2}, {.payment = 1}});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Get(i), rules[i]);
    EXPECT_EQ(list.IndexOf(rules[i]), i);
  }
  const auto twin = MakeRule({.payment = 1});  // equal to rules[0], another rule
  EXPECT_EQ(list.IndexOf(twin.get()), -1);
  // A null pointer is reported as not found rather than raising.
  EXPECT_EQ(list.IndexOf(nullptr), -1);
}

TEST_F(DiscountListTest, PositionsOutsideTheListRaise) {
  Fill({{}, {}});
  // A negative index raises, and so does any index at or past Count. For two rules, 2 is the first
  // position past the end.
  for (const int index : {-1, 2, 100}) {
    EXPECT_THROW(list.Get(index), Exception) << index;
    EXPECT_THROW(list.Delete(index), Exception) << index;
  }
  // The refused calls removed nothing.
  EXPECT_EQ(list.Count(), 2);
  // On an empty list even position 0 is outside.
  CDiscountList empty(host);
  EXPECT_THROW(empty.Get(0), Exception);
  EXPECT_THROW(empty.Delete(0), Exception);
}

TEST_F(DiscountListTest, DeleteMovesLaterRulesUp) {
  const auto rules = Fill({{}, {}, {}});
  // Deleting position 1 of three closes the gap, so the former third rule now sits at position 1.
  list.Delete(1);
  EXPECT_EQ(Rules(), (std::vector<CDiscount*>{rules[0], rules[2]}));
  list.Delete(1);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0);
}

// --- Store -----------------------------------------------------------------

TEST_F(DiscountListTest, StoreChecksForConflictsWhenAppending) {
  const Variant null = Variant::Null();
  // Each case puts existing in the list and offers fresh for appending, varying one condition at a
  // time: enabled flags, payment, fuel, sub-type, weekdays or time window. Days are bit masks, so
  // 0x03 and 0x02 share bit 0x02, while 0x01 and 0x02 share none. The default window ends at
  // 12:00, so a fresh window starting at 11:59 shares a minute, and one starting at 12:00 only
  // touches it. An m_Params that is unassigned or not an array makes Store fail instead of
  // deciding.
  const struct {
    const char* label;
    RuleFields existing, fresh;
    CDiscountList::StoreResult result;
  } cases[] = {
      {"identical enabled rule", {}, {}, CDiscountList::kConflict},
      {"existing rule disabled", {.enabled = false}, {}, CDiscountList::kStored},
      {"new rule disabled", {}, {.enabled = false}, CDiscountList::kStored},
      {"other payment", {}, {.payment = 2}, CDiscountList::kStored},
      {"other fuel", {}, {.gsm = "ДТ"}, CDiscountList::kStored},
      {"fuel spelt in another case", {}, {.gsm = "аи-92"}, CDiscountList::kStored},
      {"other sub-type", {}, {.params = SubType("Ромашка")}, CDiscountList::kStored},
      {"same sub-type", {.params = SubType("Ромашка")}, {.params = SubType("Ромашка")},
       CDiscountList::kConflict},
      {"common weekday", {.days = 0x03}, {.days = 0x02}, CDiscountList::kConflict},
      {"no common weekday", {.days = 0x01}, {.days = 0x02}, CDiscountList::kStored},
      {"windows overlap", {}, {.begin = "11:59", .end = "14:00"}, CDiscountList::kConflict},
      {"windows touch", {}, {.begin = "12:00", .end = "14:00"}, CDiscountList::kStored},
      {"both windows hold midnight", {.begin = "22:00", .end = "06:00"},
       {.begin = "21:00", .end = "05:00"}, CDiscountList::kConflict},
      {"new night window holds the old one", {.begin = "01:00", .end = "03:00"},
       {.begin = "22:00", .end = "06:00"}, CDiscountList::kConflict},
      // Rules of the legacy import have Null m_Params: that is "ВСЕ".
      {"old Null, new ВСЕ, overlap", {.params = null}, {}, CDiscountList::kConflict},
      {"old Null, new ВСЕ, apart", {.params = null}, {.begin = "14:00", .end = "18:00"},
       CDiscountList::kStored},
      {"old ВСЕ, new Null, overlap", {}, {.params = null}, CDiscountList::kConflict},
      {"both Null, overlap", {.params = null}, {.params = null}, CDiscountList::kConflict},
      {"old Null, new sub-type", {.params = null}, {.params = SubType("Ромашка")},
       CDiscountList::kStored},
      {"new m_Params unassigned", {}, {.params = Variant()}, CDiscountList::kStoreFailed},
      {"old m_Params unassigned", {.params = Variant()}, {}, CDiscountList::kStoreFailed},
      {"old m_Params no array", {.params = Variant("ВСЕ")}, {}, CDiscountList::kStoreFailed},
  };
  for (const auto& c : cases) {
    // The fixture's list is reused across cases, so each case starts from empty.
    list.Clear();
    // The first rule is of another payment and never takes part.
    const auto before = Fill({{.payment = 9}, c.existing});
    auto fresh = MakeRule(c.fresh);
    CDiscount* const raw = fresh.get();
    // Index -1 asks Store to append. On kStored the list takes the rule out of fresh; on any
    // refusal fresh still holds it.
    EXPECT_EQ(list.Store(fresh, -1), c.result) << c.label;
    if (c.result == CDiscountList::kStored) {
      EXPECT_EQ(fresh, nullptr) << c.label;
      // The new rule goes last, after both rules that were already there.
      EXPECT_EQ(Rules(), (std::vector<CDiscount*>{before[0], before[1], raw})) << c.label;
    } else {
      // Refused: the caller keeps its rule, the list is as it was.
      EXPECT_EQ(fresh.get(), raw) << c.label;
      EXPECT_EQ(Rules(), before) << c.label;
    }
  }
}

TEST_F(DiscountListTest, StoreReplacesAtAnIndexWithoutConflictingWithItself) {
  // Two rules with windows that are apart: 08:00-12:00 and 14:00-18:00.
  const auto rules = Fill({{.begin = "08:00", .end = "12:00"}, {.begin = "14:00", .end = "18:00"}});

  auto same = MakeRule({.begin = "08:00", .end = "12:00"});
  CDiscount* const sameRaw = same.get();
  // Replacing position 0 with a copy of its own rule is stored, because the rule being replaced is
  // not checked against the newcomer.
  EXPECT_EQ(list.Store(same, 0), CDiscountList::kStored);
  EXPECT_EQ(Rules(), (std::vector<CDiscount*>{sameRaw, rules[1]}));

  auto longer = MakeRule({.begin = "15:00", .end = "20:00"});
  CDiscount* const longerRaw = longer.get();
  // At position 1 the new 15:00-20:00 window meets only the 08:00-12:00 rule, which it does not
  // overlap. It overlaps the 14:00-18:00 rule it replaces, but that rule is not checked.
  EXPECT_EQ(list.Store(longer, 1), CDiscountList::kStored);
  EXPECT_EQ(Rules(), (std::vector<CDiscount*>{sameRaw, longerRaw}));

  // At position 1 the rule would meet the one at position 0.
  auto clash = MakeRule({.begin = "11:00", .end = "16:00"});
  CDiscount* const clashRaw = clash.get();
  // 11:00-16:00 shares 11:00-12:00 with the rule at position 0.
  EXPECT_EQ(list.Store(clash, 1), CDiscountList::kConflict);
  EXPECT_EQ(clash.get(), clashRaw);
  EXPECT_EQ(Rules(), (std::vector<CDiscount*>{sameRaw, longerRaw}));
}

TEST_F(DiscountListTest, StoreAtAPositionPastTheEndFails) {
  const auto rules = Fill({{.payment = 1}, {.payment = 2}});
  // Position 2 equals Count here, yet it fails like every later position. Appending is asked for
  // with -1.
  for (const int index : {2, 3, 100}) {
    auto fresh = MakeRule({.payment = 3});
    CDiscount* const raw = fresh.get();
    EXPECT_EQ(list.Store(fresh, index), CDiscountList::kStoreFailed) << index;
    EXPECT_EQ(fresh.get(), raw);
    EXPECT_EQ(Rules(), rules);
  }
}

// --- Sort ------------------------------------------------------------------

TEST_F(DiscountListTest, SortOrdersByPaymentWithTheSelectionSortsSwaps) {
  const struct {
    std::vector<int32_t> payments;
    // Selection sort: each position, from the left, takes the first rule of smallest payment among
    // the rest by a swap, so equal payments can change order. For 3,1,2,1, position 0 takes the 1
    // at index 1. Position 1 then takes the 1 at index 3, swapping the 3 away again. The 2 stays
    // where it is, giving 1,3,2,0.
    std::vector<int> order;  // original positions after the sort
  } cases[] = {
      {{2, 2, 1}, {2, 1, 0}},  // the two rules of payment 2 change order
      {{1, 2, 2}, {0, 1, 2}},
      {{3, 1, 2, 1}, {1, 3, 2, 0}},
      {{}, {}},
  };
  // Records message boxes shown while it exists, so the final check shows that sorting raises
  // none.
  platform::RecordingMessageBoxer boxes;
  for (const auto& c : cases) {
    list.Clear();
    std::vector<CDiscount*> before;
    // Built here rather than through Fill because the payments come from the case at run time.
    for (const int32_t payment : c.payments) before.push_back(&list.Append(MakeRule({.payment = payment})));
    list.Sort();
    std::vector<CDiscount*> expected;
    for (const int i : c.order) expected.push_back(before[i]);
    EXPECT_EQ(Rules(), expected);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Sort also orders the rows within each rule by level.
TEST_F(DiscountListTest, SortOrdersEveryRulesRows) {
  const auto rules = Fill({{.payment = 2}, {.payment = 1}});
  for (CDiscount* rule : rules) {
    // Rows go in at levels 50, 0 and 10, each with value level / 10, so a row's value follows it
    // through the sort.
    for (const long double level : {50.0L, 0.0L, 10.0L}) rule->AddItem(dtPercent, level, level / 10);
  }
  list.Sort();
  for (CDiscount* rule : rules) {
    ASSERT_EQ(rule->m_Items.size(), 3u);
    EXPECT_EQ(rule->m_Items[0].m_Level, 0);
    EXPECT_EQ(rule->m_Items[1].m_Level, 10);
    EXPECT_EQ(rule->m_Items[2].m_Level, 50);
    // 5 is the value given with level 50, which shows the row moved whole.
    EXPECT_EQ(rule->m_Items[2].m_Value, 5);
  }
}

// --- FillFuelNames ---------------------------------------------------------

TEST_F(DiscountListTest, FillFuelNamesWithoutRequestCallback) {
  // The fixture's host has no hostRequest, so there is nothing to ask. The call returns false, and
  // names ends up holding kAllText alone, with the earlier "old" dropped.
  std::vector<std::string> names = {"old"};
  EXPECT_FALSE(list.FillFuelNames(names));
  EXPECT_EQ(names, std::vector<std::string>{kAllText});
}

TEST_F(DiscountListTest, FillFuelNamesListsTheHostsGradesAfterAll) {
  FakeHost fake;
  // Routes the host's requests to FakeHost, whose Answer sets what a request returns.
  host.hostRequest = FakeHost::RequestProc;
  platform::RecordingMessageBoxer boxes;

  fake.Answer(kRequestFuelNames, FakeHost::Strings({"АИ-92", "АИ-95", "ДТ"}));
  std::vector<std::string> names = {"old"};
  EXPECT_TRUE(list.FillFuelNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{kAllText, "АИ-92", "АИ-95", "ДТ"}));
  // Exactly one request is made, recorded as the pair kRequestFuelNames and 0.
  EXPECT_EQ(fake.Calls(), (std::vector<testing::HostCall>{{kRequestFuelNames, 0}}));

  // Any bounds; elements converted to text.
  Variant odd = Variant::Array(1, 2);
  // An array with bounds 1 to 2 is read from its lower bound, and its int element comes out as the
  // text 80.
  odd[1] = Variant("Газ");
  odd[2] = Variant(int32_t{80});
  fake.Answer(kRequestFuelNames, odd);
  EXPECT_TRUE(list.FillFuelNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{kAllText, "Газ", "80"}));

  // Bounds 0 to -1 make an empty array. This is a valid answer: it gives kAllText alone and shows
  // no box.
  fake.Answer(kRequestFuelNames, Variant::Array(0, -1));
  EXPECT_TRUE(list.FillFuelNames(names));
  EXPECT_EQ(names, std::vector<std::string>{kAllText});
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Any answer that is not an array, including unassigned and Null, shows one box. The call still
// returns true, with kAllText alone in names.
TEST_F(DiscountListTest, FillFuelNamesWithoutAnArrayShowsABoxAndSucceeds) {
  FakeHost fake;
  host.hostRequest = FakeHost::RequestProc;
  const Variant answers[] = {Variant(), Variant::Null(), Variant("АИ-92"), Variant(int32_t{3})};
  for (const Variant& answer : answers) {
    // A new recorder for each answer, so each answer is checked for exactly one box of its own.
    platform::RecordingMessageBoxer boxes;
    fake.Answer(kRequestFuelNames, answer);
    std::vector<std::string> names = {"old"};
    EXPECT_TRUE(list.FillFuelNames(names)) << answer.TypeName();
    EXPECT_EQ(names, std::vector<std::string>{kAllText});
    ASSERT_EQ(boxes.Boxes().size(), 1u) << answer.TypeName();
    EXPECT_EQ(boxes.Boxes()[0].text, "Непрочитанны данные о видах ГСМ!");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Бонусы и скидки");
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::MbButtons::Ok);
  }
}

}  // namespace
}  // namespace velnor
