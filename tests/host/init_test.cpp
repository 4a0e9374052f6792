// SPDX-License-Identifier: MIT
// Init: office mode, the payment types, where the rules come from, and the
// version conflict when the host cannot hand over its payment list.

#include <gtest/gtest.h>

#include <filesystem>

#include "host/module_test.h"
#include "host/stderr_capture.h"
#include "velnor7/cp1251.h"

namespace velnor::hosttest {
namespace {

class InitTest : public ModuleTest {
protected:
  // Code 2 is a rule kind in the fixed kind table, but this host reports it
  // as never discounted; a 5 % rule waits for it.
  static constexpr int32_t kGoodsCards = 2;

  void AddGoodsCards() { host.AddPayment(kGoodsCards, "Товарные карты", 2); }
  static std::vector<TestRule> GoodsCardRule() {
    return {{.payment = 4, .rows = {{0, 5, kPercent}}}};
  }
  long double GoodsCardDiscount() {
    const Variant params = NoParams();
    return api->GetDiscountEx(kGoodsCards, 0, "A92", 10, &params);
  }
};

class OfficeModeTest : public InitTest, public ::testing::WithParamInterface<int32_t> {};

// Only Mode 11111 is office mode: the payment kinds then come from the fixed
// table and the host is not asked for names and kinds.
TEST_P(OfficeModeTest, OnlyMode11111SkipsTheHostsPaymentKinds) {
  const int32_t mode = GetParam();
  const bool office = mode == 11111;
  AddGoodsCards();
  InitWithRules(GoodsCardRule(), TestHost::PriceProc, mode);
  // The payment list is asked for by Init and again by the catalogue's creation.
  std::vector<int32_t> expected{kRequestPaymentList, kRequestPaymentList};
  if (!office) expected.insert(expected.end(), {kRequestPaymentNames, kRequestPaymentKinds});
  EXPECT_EQ(host.Requests(), expected);
  EXPECT_EQ(GoodsCardDiscount(), office ? 5 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, OfficeModeTest,
                         ::testing::Values(0, 1, 11110, 11111, 11112, -11111, 111110));

TEST_F(InitTest, OfficeModeHoldsUntilTheNextInit) {
  AddGoodsCards();
  InitWithRules(GoodsCardRule(), TestHost::PriceProc, 11111);
  EXPECT_EQ(GoodsCardDiscount(), 5);
  host.ClearCalls();
  InitWithRules(GoodsCardRule(), TestHost::PriceProc, 0);
  // The payment list is asked for once per module; the names and kinds on
  // every Init outside office mode.
  EXPECT_EQ(host.Requests(), (std::vector<int32_t>{kRequestPaymentNames, kRequestPaymentKinds}));
  EXPECT_EQ(GoodsCardDiscount(), 0);
}

// The three ways request 57 can fail.
enum class ListFailure { NoRequestCallback, HostRaises, AnswerIsNoNumber };

class VersionConflictTest : public InitTest, public ::testing::WithParamInterface<ListFailure> {};

TEST_P(VersionConflictTest, ShowsTheBoxAndRaisesTheConflict) {
  THostRequest request = TestHost::RequestProc;
  switch (GetParam()) {
    case ListFailure::NoRequestCallback: request = nullptr; break;
    case ListFailure::HostRaises: host.Fail(kRequestPaymentList, "нет связи"); break;
    case ListFailure::AnswerIsNoNumber: host.Answer(kRequestPaymentList, Variant("список")); break;
  }
  Variant rules;
  StderrCapture box;
  try {
    api->Init(1, &rules, 0, TestHost::PriceProc, request);
    ADD_FAILURE() << "Init returned";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Конфликт версий!");
  }
  const std::string expectedBox = Cp1251ToUtf8(
      "[Конфликт версий!] Версия Velnor7.dll не совместима с версией Офисной программы\n"
      "Рекомендуется обновить Карвел Офис версии не ниже 8.10\n"
      "\n"
      "Сейчас вы можете вести обмен с АЗС, НЕ можете передавать скидки\n");
  EXPECT_EQ(box.Text(), expectedBox);

  // Nothing after the failed step: no rule file, no catalogue, no registry.
  EXPECT_FALSE(std::filesystem::exists(WindowsPath("cnf.INI")));
  EXPECT_FALSE(std::filesystem::exists(RegistryPath()));
  EXPECT_TRUE(rules.IsEmpty());
  const Variant params = NoParams();
  EXPECT_THROW(api->GetDiscountEx(kCash, 0, "A92", 10, &params), Exception);
  const std::vector<int32_t> asked = request ? std::vector<int32_t>{kRequestPaymentList}
                                             : std::vector<int32_t>{};
  EXPECT_EQ(host.Requests(), asked);
  EXPECT_TRUE(host.CallsOf(HostCall::kPrice).empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, VersionConflictTest,
                         ::testing::Values(ListFailure::NoRequestCallback, ListFailure::HostRaises,
                                           ListFailure::AnswerIsNoNumber));

TEST_F(InitTest, WithoutARuleFileCreatesItEmptyAndHandsBackNoRules) {
  // Whatever the host passed in is replaced.
  Variant rules = RulesVariant({{.rows = {{0, 5, kPercent}}}});
  ASSERT_FALSE(std::filesystem::exists(WindowsPath("cnf.INI")));
  EXPECT_TRUE(api->Init(1, &rules, 0, TestHost::PriceProc, TestHost::RequestProc));
  ASSERT_TRUE(rules.IsArray());
  EXPECT_EQ(rules.LowBound(), 0);
  EXPECT_EQ(rules.HighBound(), -1);
  ASSERT_TRUE(std::filesystem::exists(WindowsPath("cnf.INI")));
  EXPECT_EQ(std::filesystem::file_size(WindowsPath("cnf.INI")), 0u);
  const Variant params = NoParams();
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 0);
}

TEST_F(InitTest, FromTheRuleFileHandsTheRulesBackAndUsesThem) {
  const Variant rules = InitWithRuleFile({
      {.payment = kCashPosition, .fuel = "A92", .rows = {{0, 3, kPercent}, {100, 5, kPercent}}},
      {.payment = kStatementPosition, .rows = {{0, 2, kLitre}}, .days = 0x1F, .subType = "Alfa"},
  });
  ASSERT_TRUE(rules.IsArray());
  ASSERT_EQ(rules.HighBound(), 1);
  EXPECT_EQ(rules[0][0].ToInt32(), kCashPosition);
  EXPECT_EQ(rules[0][1].ToString(), "A92");
  ASSERT_EQ(rules[0][5].HighBound(), 1);
  EXPECT_EQ(rules[0][5][1][0].ToDouble(), 100);
  EXPECT_EQ(rules[0][5][1][1].ToDouble(), 5);
  EXPECT_EQ(rules[0][5][1][2].ToInt32(), kPercent);
  EXPECT_EQ(rules[1][6].ToInt32(), 0x1F);
  EXPECT_EQ(rules[1][8][0].ToString(), "Alfa");
  // A rule read from the file names "ВСЕ" as its sub-type.
  EXPECT_EQ(rules[0][8][0].ToString(), "ВСЕ");
  EXPECT_TRUE(std::filesystem::exists(RegistryPath()));

  const Variant params = NoParams();
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 150, &params), 5);
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A95", 150, &params), 0);
}

TEST_F(InitTest, FromTheHostsVariantLeavesItUnchangedAndOpensNoRegistry) {
  Variant rules = RulesVariant({{.payment = kCashPosition, .rows = {{0, 4, kPercent}}}});
  const Variant passed = rules;
  EXPECT_TRUE(api->Init(0, &rules, 0, TestHost::PriceProc, TestHost::RequestProc));
  ASSERT_TRUE(rules.IsArray());
  ASSERT_EQ(rules.HighBound(), passed.HighBound());
  EXPECT_EQ(rules[0][5][0][1].ToDouble(), 4);
  EXPECT_FALSE(std::filesystem::exists(WindowsPath("cnf.INI")));
  EXPECT_FALSE(std::filesystem::exists(RegistryPath()));
  const Variant params = NoParams();
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 4);
}

TEST_F(InitTest, ARuleVariantThatIsNoArrayRaises) {
  Variant rules("правила");
  EXPECT_THROW(api->Init(0, &rules, 0, TestHost::PriceProc, TestHost::RequestProc), Exception);
}

}  // namespace
}  // namespace velnor::hosttest
