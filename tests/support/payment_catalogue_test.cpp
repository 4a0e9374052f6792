// SPDX-License-Identifier: MIT
#include "support/payment_catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "fake_host.h"
#include "platform/message_box.h"
#include "support/host_context.h"

namespace velnor {
namespace {

using platform::MbButtons;
using platform::RecordingMessageBoxer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using velnor::testing::FakeHost;
using velnor::testing::HostCall;

using Row = std::tuple<int32_t, std::string, int>;  // code, name, kind

// Flattens every item, in catalogue order, into a (code, name, kind) tuple so a whole catalogue
// can be checked with one matcher. Kind is read as an int, so out-of-range kinds such as 255 print
// as plain numbers.
std::vector<Row> Rows(const CPayment& catalogue) {
  std::vector<Row> rows;
  for (const CPaymentItem& item : catalogue.Items()) {
    rows.emplace_back(item.m_Code, item.m_Name, item.m_Kind);
  }
  return rows;
}

// Builds the same tuple for one item, so lookup results and the default item compare directly with
// Row literals.
Row RowOf(const CPaymentItem& item) { return {item.m_Code, item.m_Name, item.m_Kind}; }

// What DefaultItem returns, and what FindByCode and FindByName give back when nothing matches.
// Code 0 is also the cash code in several tests, so a match is told apart from a miss by the name
// and kind.
const Row kDefaultRow{0, "???", 2};
// Every reload failure box starts with this text. The host's or the parser's error message follows
// directly after the CRLF.
const std::string kReloadFailed = "Ошибка загрузки видов оплаты с сервера\r\n";

// Each test gets a fresh fake host, a context wired to it and a message box recorder. Tests that
// expect no report check that the recorder stayed empty.
class PaymentCatalogueTest : public ::testing::Test {
protected:
  // Routes every host request the catalogue makes through the fake, so host.Calls() records the
  // requests and host.Answer/Fail decide what comes back.
  PaymentCatalogueTest() { context.hostRequest = &FakeHost::RequestProc; }

  FakeHost host;
  HostContext context;
  RecordingMessageBoxer boxes;
};

// Codes 0 to 13 have table entries, and any code maps by its value mod 100, so 104 behaves as 4,
// 1310 as 10 and 200 as 0. Bases 14 to 99 fall to pkNoDiscount, as 114 does. Negative codes are
// never folded onto positive ones: -4 % 100 is -4, not 4. INT32_MIN and INT32_MAX check that the
// extremes do not overflow.
TEST(TableKindTest, BaseCodeIsCodeMod100AndUncoveredCodesAreNotDiscounted) {
  const struct {
    int32_t code;
    PaymentKind kind;
  } cases[] = {
      {0, pkRules},          {1, pkOwnPrice},          {2, pkRules},
      {3, pkRules},          {4, pkRulesWithSubtypes}, {5, pkNoDiscount},
      {6, pkOwnPrice},       {7, pkNoDiscount},        {8, pkRulesWithSubtypes},
      {9, pkRules},          {10, pkOwnPrice},         {11, pkNoDiscount},
      {12, pkOwnPrice},      {13, pkNoDiscount},       {104, pkRulesWithSubtypes},
      {1310, pkOwnPrice},    {200, pkRules},           {14, pkNoDiscount},
      {99, pkNoDiscount},    {114, pkNoDiscount},      {-1, pkNoDiscount},
      {-4, pkNoDiscount},    {-100, pkNoDiscount},     {INT32_MIN, pkNoDiscount},
      {INT32_MAX, pkNoDiscount},
  };
  for (const auto& c : cases) EXPECT_EQ(TableKind(c.code), c.kind) << "code " << c.code;
}

// Creation asks the host once for the payment list, keeps a pointer to it in the context, and
// makes one item per entry in list order. The caption is taken unchanged, so "&Особый" keeps its
// ampersand. The kind comes from TableKind, read as a number: 0 → 0, 1 → 1, 104 → 3, and both 57
// and -3 → 2.
TEST_F(PaymentCatalogueTest, CreationTakesTheHostListWithTableKinds) {
  host.paymentList.Add(0, "Наличные")
      .Add(1, "Платеж. терминал")
      .Add(104, "Ведомость +")
      .Add(57, "&Особый")
      .Add(-3, "Минус");
  CPayment catalogue(context);

  EXPECT_EQ(context.paymentList, &host.paymentList);
  EXPECT_THAT(host.Calls(), ElementsAre(HostCall{kRequestPaymentList, 0}));
  EXPECT_THAT(Rows(catalogue), ElementsAre(Row{0, "Наличные", 0}, Row{1, "Платеж. терминал", 1},
                                           Row{104, "Ведомость +", 3}, Row{57, "&Особый", 2},
                                           Row{-3, "Минус", 2}));
  EXPECT_EQ(catalogue.Count(), 5);
  EXPECT_EQ(RowOf(catalogue.DefaultItem()), kDefaultRow);
}

// Three ways to lose the list: the request fails, the answer is an integer instead of a list, or
// there is no request callback at all. Each throws from the constructor. None of them shows a box,
// and none replaces the list pointer already in the context.
TEST_F(PaymentCatalogueTest, CreationRaisesWhenTheHostListCannotBeHad) {
  HostPaymentList* const earlier = &host.paymentList;
  context.paymentList = earlier;

  host.Fail(kRequestPaymentList, "нет списка");
  EXPECT_THROW(CPayment{context}, std::exception);
  // The failure stays armed until healed, so it is cleared before the next case needs a working
  // request.
  host.Heal(kRequestPaymentList);

  host.Answer(kRequestPaymentList, Variant(int64_t{0}));
  EXPECT_THROW(CPayment{context}, std::exception);

  context.hostRequest = nullptr;
  EXPECT_THROW(CPayment{context}, std::exception);

  EXPECT_EQ(context.paymentList, earlier);
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// A reload asks for names and then kinds, after the list request made at creation. Codes come from
// the host list by position. One leading "&" is dropped from a name, so "&&X" → "&X" and "&" → "".
// An ampersand inside a name is kept. Kinds are stored as a byte and replace the table kinds: 259
// → 3, -1 → 255, and 7 is kept though no PaymentKind names it.
TEST_F(PaymentCatalogueTest, ReloadTakesNamesAndKindsFromTheHostAndCodesFromItsList) {
  host.paymentList.Add(0, "Н").Add(3, "Б").Add(104, "В").Add(9, "Т").Add(5, "М");
  host.Answer(kRequestPaymentNames,
              FakeHost::Strings({"&Наличные", "&&X", "", "&", "Тал&оны"}));
  host.Answer(kRequestPaymentKinds, FakeHost::Integers({1, 0, 259, 7, -1}));
  CPayment catalogue(context);
  catalogue.ReloadFromHost();

  EXPECT_THAT(host.Calls(), ElementsAre(HostCall{kRequestPaymentList, 0},
                                        HostCall{kRequestPaymentNames, 0},
                                        HostCall{kRequestPaymentKinds, 0}));
  EXPECT_THAT(Rows(catalogue), ElementsAre(Row{0, "Наличные", 1}, Row{3, "&X", 0},
                                           Row{104, "", 3}, Row{9, "", 7},
                                           Row{5, "Тал&оны", 255}));
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// The same catalogue is reloaded three times, so each reload must replace the items instead of
// appending. After the empty answers, code 10 is still in the host list, but FindByCode gives the
// default item, because lookups search the items, not the host list.
TEST_F(PaymentCatalogueTest, ReloadTakesAsManyItemsAsTheShorterArray) {
  const struct {
    Variant names;
    Variant kinds;
    std::vector<Row> rows;
  } cases[] = {
      {FakeHost::Strings({"A", "B", "C"}), FakeHost::Integers({0, 1}),
       {Row{10, "A", 0}, Row{11, "B", 1}}},
      {FakeHost::Strings({"A"}), FakeHost::Integers({3, 2, 1}), {Row{10, "A", 3}}},
      {FakeHost::Strings({}), FakeHost::Integers({}), {}},
  };
  host.paymentList.Add(10, "a").Add(11, "b").Add(12, "c");
  CPayment catalogue(context);
  for (const auto& c : cases) {
    host.Answer(kRequestPaymentNames, c.names);
    host.Answer(kRequestPaymentKinds, c.kinds);
    catalogue.ReloadFromHost();
    EXPECT_EQ(Rows(catalogue), c.rows);
  }
  EXPECT_EQ(RowOf(catalogue.FindByCode(10)), kDefaultRow);
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// The table has entries for codes 0 to 13, and this checks that the item count still follows the
// shorter array. Code 12 has a name but no kind, so it gets no item.
TEST_F(PaymentCatalogueTest, ThirteenNamesAndTwelveKindsGiveTwelveItems) {
  for (int code = 0; code < 13; ++code) host.paymentList.Add(code, "x");
  host.Answer(kRequestPaymentNames, FakeHost::Strings({"0", "1", "2", "3", "4", "5", "6", "7",
                                                       "8", "9", "10", "11", "12"}));
  host.Answer(kRequestPaymentKinds, FakeHost::Integers({0, 1, 0, 0, 3, 2, 1, 2, 3, 0, 1, 2}));
  CPayment catalogue(context);
  catalogue.ReloadFromHost();

  EXPECT_EQ(catalogue.Count(), 12);
  EXPECT_EQ(RowOf(catalogue.FindByCode(11)), (Row{11, "11", 2}));
  EXPECT_EQ(RowOf(catalogue.FindByCode(12)), kDefaultRow);
}

// In office mode, or with no request callback, a reload returns before asking the host. It shows
// no box and leaves the items made at creation.
TEST_F(PaymentCatalogueTest, ReloadDoesNothingInOfficeModeOrWithoutRequestCallback) {
  host.paymentList.Add(0, "Наличные").Add(104, "Ведомость +");
  host.Answer(kRequestPaymentNames, FakeHost::Strings({"A", "B"}));
  host.Answer(kRequestPaymentKinds, FakeHost::Integers({2, 2}));
  CPayment catalogue(context);
  const std::vector<Row> created{Row{0, "Наличные", 0}, Row{104, "Ведомость +", 3}};

  context.officeMode = true;
  catalogue.ReloadFromHost();
  EXPECT_EQ(Rows(catalogue), created);

  context.officeMode = false;
  context.hostRequest = nullptr;
  catalogue.ReloadFromHost();
  EXPECT_EQ(Rows(catalogue), created);

  EXPECT_THAT(host.Calls(), ElementsAre(HostCall{kRequestPaymentList, 0}));
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

// The loop fails the names request and then the kinds request. Either way the old items stay, and
// one box with an empty caption and an Ok button carries the prefix and the host's text.
TEST_F(PaymentCatalogueTest, FailingRequestKeepsTheOldItemsAndShowsTheBox) {
  host.paymentList.Add(0, "Н").Add(2, "Т");
  for (int32_t failing : {kRequestPaymentNames, kRequestPaymentKinds}) {
    SCOPED_TRACE(failing);
    host.Answer(kRequestPaymentNames, FakeHost::Strings({"Наличные", "Товарные карты"}));
    host.Answer(kRequestPaymentKinds, FakeHost::Integers({0, 1}));
    CPayment catalogue(context);
    catalogue.ReloadFromHost();
    const std::vector<Row> before = Rows(catalogue);
    ASSERT_EQ(before.size(), 2u);

    // If this one-name answer were applied, the catalogue would shrink to one item, so the
    // equality below shows that nothing was taken.
    host.Answer(kRequestPaymentNames, FakeHost::Strings({"Другие"}));
    host.Fail(failing, "Нет связи с сервером");
    boxes.ClearBoxes();
    catalogue.ReloadFromHost();
    host.Heal(failing);

    EXPECT_EQ(Rows(catalogue), before);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kReloadFailed + "Нет связи с сервером");
    EXPECT_EQ(boxes.Boxes()[0].caption, "");
    EXPECT_EQ(boxes.Boxes()[0].buttons, MbButtons::Ok);
  }
}

// What the catalogue holds after a failure past the requests: nothing when the
// answers are no arrays, the items taken before the failing entry otherwise.
TEST_F(PaymentCatalogueTest, FailureAfterTheRequestsKeepsWhatWasTakenSoFar) {
  // The names and kinds requests both succeed here, so the items are cleared before the entries
  // are read. With a kind that is not a number, the first entry (code 4, kind 3) is already in
  // when the second one fails. With the three-code list, the three entries are taken before the
  // fourth one fails.
  const struct {
    const char* what;
    Variant names;
    Variant kinds;
    std::vector<Row> rows;
  } cases[] = {
      {"names not an array", Variant("A"), FakeHost::Integers({0}), {}},
      {"kinds not an array", FakeHost::Strings({"A"}), Variant::Null(), {}},
      {"kind not a number", FakeHost::Strings({"A", "B", "C"}),
       Variant::ArrayOf({Variant(3), Variant("много"), Variant(0)}), {Row{4, "A", 3}}},
      {"host list shorter than the arrays", FakeHost::Strings({"A", "B", "C", "D"}),
       FakeHost::Integers({0, 1, 2, 3}), {Row{4, "A", 0}, Row{8, "B", 1}, Row{0, "C", 2}}},
  };
  host.paymentList.Add(4, "a").Add(8, "b").Add(0, "c");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.Answer(kRequestPaymentNames, FakeHost::Strings({"1", "2", "3"}));
    host.Answer(kRequestPaymentKinds, FakeHost::Integers({0, 0, 0}));
    CPayment catalogue(context);
    catalogue.ReloadFromHost();
    // Each case starts from three items, so an empty or shorter result shows that the failure cut
    // the catalogue down.
    ASSERT_EQ(catalogue.Count(), 3);

    host.Answer(kRequestPaymentNames, c.names);
    host.Answer(kRequestPaymentKinds, c.kinds);
    boxes.ClearBoxes();
    catalogue.ReloadFromHost();

    EXPECT_EQ(Rows(catalogue), c.rows);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.substr(0, kReloadFailed.size()), kReloadFailed);
    EXPECT_GT(boxes.Boxes()[0].text.size(), kReloadFailed.size()) << "no failure message";
  }
}

// Reloading after the list pointer is lost empties the catalogue and reports one box.
// FillRuleNames, which reads the host list, throws Exception instead.
TEST_F(PaymentCatalogueTest, LostHostListIsAnErrorNotACrash) {
  host.paymentList.Add(0, "Наличные");
  host.Answer(kRequestPaymentNames, FakeHost::Strings({"Наличные"}));
  host.Answer(kRequestPaymentKinds, FakeHost::Integers({0}));
  CPayment catalogue(context);
  context.paymentList = nullptr;

  catalogue.ReloadFromHost();
  EXPECT_EQ(catalogue.Count(), 0);
  EXPECT_EQ(boxes.Boxes().size(), 1u);

  std::vector<std::string> names;
  EXPECT_THROW(catalogue.FillRuleNames(names), Exception);
}

TEST_F(PaymentCatalogueTest, LookupsTakeTheLastMatchAndOtherwiseTheDefaultItem) {
  host.paymentList.Add(3, "a").Add(7, "b").Add(3, "c").Add(9, "d").Add(0, "e");
  host.Answer(kRequestPaymentNames,
              FakeHost::Strings({"Безналичные", "Visa", "Договор", "Visa", "Наличные"}));
  host.Answer(kRequestPaymentKinds, FakeHost::Integers({0, 1, 3, 2, 0}));
  CPayment catalogue(context);
  catalogue.ReloadFromHost();

  const struct {
    int32_t code;
    Row row;
  } byCode[] = {
      {3, Row{3, "Договор", 3}},   {7, Row{7, "Visa", 1}}, {0, Row{0, "Наличные", 0}},
      {103, kDefaultRow},          {-3, kDefaultRow},      {42, kDefaultRow},
  };
  for (const auto& c : byCode) EXPECT_EQ(RowOf(catalogue.FindByCode(c.code)), c.row) << c.code;

  const struct {
    const char* name;
    Row row;
  } byName[] = {
      {"Visa", Row{9, "Visa", 2}}, {"Безналичные", Row{3, "Безналичные", 0}},
      {"VISA", kDefaultRow},       {"безналичные", kDefaultRow},
      {"НАЛИЧНЫЕ", kDefaultRow},   {"Visa ", kDefaultRow},
      {"", kDefaultRow},           {"???", kDefaultRow},
      // The host payment list's captions may carry the "&" the items lost.
      {"&Наличные", Row{0, "Наличные", 0}}, {"&&Наличные", kDefaultRow},
      {"&", kDefaultRow},
  };
  // The query loses one leading "&" the way reloaded names do, so "&&Наличные" becomes "&Наличные"
  // and misses.
  for (const auto& c : byName) EXPECT_EQ(RowOf(catalogue.FindByName(c.name)), c.row) << c.name;
}

// Output is cleared first and then filled, in list order, with the host list captions of the codes
// whose TableKind is pkRules or pkRulesWithSubtypes: 0, 104, 8 and 209 (base 9). Codes 1, 5, 14
// and -100 are left out. The reloaded names and kinds play no part.
TEST_F(PaymentCatalogueTest, FillRuleNamesClassifiesTheHostListByTheTable) {
  host.paymentList.Add(0, "Наличные")
      .Add(1, "Терминал")
      .Add(104, "Ведомость +")
      .Add(5, "Мерник")
      .Add(8, "Договорной")
      .Add(14, "Четырнадцать")
      .Add(-100, "Минус сто")
      .Add(209, "Талоны");
  // The host calls cash an own-price type and renames everything.
  host.Answer(kRequestPaymentNames,
              FakeHost::Strings({"&Нал", "Т", "В", "М", "Д", "Ч", "-", "Тал"}));
  host.Answer(kRequestPaymentKinds, FakeHost::Integers({1, 0, 0, 0, 0, 0, 0, 0}));
  CPayment catalogue(context);
  catalogue.ReloadFromHost();
  // Cash now has the host's pkOwnPrice kind, yet it is still listed, so the table decides and the
  // item kinds do not.
  ASSERT_EQ(catalogue.FindByCode(0).m_Kind, pkOwnPrice);

  std::vector<std::string> names{"stale"};
  catalogue.FillRuleNames(names);
  EXPECT_THAT(names, ElementsAre("Наличные", "Ведомость +", "Договорной", "Талоны"));
}

}  // namespace
}  // namespace velnor
