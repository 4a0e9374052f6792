// SPDX-License-Identifier: MIT
// The litres a sum of money buys (GetLitreEx, GetLitreEx2, GetLitreEx3).

#include <gtest/gtest.h>

#include <cmath>

#include "host/module_test.h"

namespace velnor::hosttest {
namespace {

using LitreQueryTest = ModuleTest;

struct AmountCase {
  long double amount;
  long double litres;
};

void PrintTo(const AmountCase& c, std::ostream* out) {
  *out << "amount " << static_cast<double>(c.amount);
}

class BasePriceLitresTest : public ModuleTest, public ::testing::WithParamInterface<AmountCase> {};

// Kind 2 divides the amount by the base price after nudging an amount of
// whole hundredths up by 0.0049; the quantity plays no part.
TEST_P(BasePriceLitresTest, DividesTheNormalisedAmountByTheBasePrice) {
  host.SetPrice("A92", 0, 50);
  InitWithRules({});
  const Variant params = NoParams();
  const long double amount = GetParam().amount;
  EXPECT_NEAR(api->GetLitreEx(kCan, 0, "A92", amount, &params), GetParam().litres, 1e-12L);
  EXPECT_NEAR(api->GetLitreEx2(kCan, 0, "A92", amount, 3, &params), GetParam().litres, 1e-12L);
  EXPECT_NEAR(api->GetLitreEx3(kCan, 0, "A92", amount, -1, &params), GetParam().litres, 1e-12L);
}

INSTANTIATE_TEST_SUITE_P(Amounts, BasePriceLitresTest,
                         ::testing::Values(AmountCase{100, 2.000098L},
                                           AmountCase{100.555L, 2.0111L},
                                           AmountCase{100.5L, 2.010098L},
                                           AmountCase{0, 0.000098L}));

TEST_F(LitreQueryTest, OwnPriceLitresComeOnlyFromTheOwnPriceCallback) {
  host.SetPrice("A92", 0, 50);
  host.SetOwnPrice("A92", kTerminal, 9, 48);
  InitWithRules({});
  const Variant params = NoParams();
  const auto litres = [&] { return api->GetLitreEx(kTerminal, 9, "A92", 96, &params); };

  EXPECT_EQ(litres(), 0);  // the base price is no fallback
  api->RegCallBack(1, reinterpret_cast<void*>(&TestHost::OwnPriceProc));
  EXPECT_EQ(litres(), 0);
  api->RegCallBack(0, reinterpret_cast<void*>(&TestHost::OwnPriceProc));
  EXPECT_NEAR(litres(), 96.0049L / 48, 1e-12L);
  EXPECT_NEAR(api->GetLitreEx3(kTerminal, 9, "A92", 96, 1000, &params), 96.0049L / 48, 1e-12L);
  api->RegCallBack(0, nullptr);
  EXPECT_EQ(litres(), 0);
  EXPECT_EQ(host.CallsOf(HostCall::kOwnPrice),
            (std::vector<HostCall>{HostCall::OwnPrice("A92", kTerminal, 9),
                                   HostCall::OwnPrice("A92", kTerminal, 9)}));
  EXPECT_TRUE(host.CallsOf(HostCall::kPrice).empty());
}

class RuleLitresTest : public ModuleTest {
protected:
  // Base price 30; 10 % off (27.00 a litre) from 10 litres on.
  void SetUp() override {
    ModuleTest::SetUp();
    host.SetPrice("A92", 0, 30);
    InitWithRules({{.payment = kCashPosition, .rows = {{10, 10, kPercent}}}});
  }
  const Variant params = NoParams();
};

// Thresholds are measured in the litres the row's own price yields.
TEST_F(RuleLitresTest, AThresholdCountsTheLitresAtTheRowsPrice) {
  EXPECT_NEAR(api->GetLitreEx(kCash, 0, "A92", 300, &params), 300.0049L / 27, 1e-12L);
  EXPECT_NEAR(api->GetLitreEx(kCash, 0, "A92", 200, &params), 200.0049L / 30, 1e-12L);
}

// Quantity -1 stays negative after the nudge (-0.9951), so the amount is the
// threshold quantity, as in GetLitreEx; quantity 0 becomes 0.0049, which is
// compared with the thresholds itself.
TEST_F(RuleLitresTest, TheSeparateQuantityDecidesTheThreshold) {
  const long double byAmount = api->GetLitreEx(kCash, 0, "A92", 300, &params);
  EXPECT_EQ(api->GetLitreEx2(kCash, 0, "A92", 300, -1, &params), byAmount);
  EXPECT_EQ(api->GetLitreEx3(kCash, 0, "A92", 300, -1, &params), byAmount);
  EXPECT_NEAR(api->GetLitreEx2(kCash, 0, "A92", 300, 0, &params), 300.0049L / 30, 1e-12L);
  EXPECT_NEAR(api->GetLitreEx2(kCash, 0, "A92", 200, 300, &params), 200.0049L / 27, 1e-12L);
}

TEST_F(LitreQueryTest, TheIntegerCodeIsLookedUpInFull) {
  host.AddPayment(300, "Карты 300", 0);  // position 4
  host.AddPayment(44, "Карты 44", 2);    // 300 as a byte
  host.SetPrice("A92", 0, 30);
  InitWithRules({{.payment = 4, .rows = {{0, 10, kPercent}}}});
  const Variant params = NoParams();
  EXPECT_NEAR(api->GetLitreEx3(300, 0, "A92", 270, -1, &params), 270.0049L / 27, 1e-12L);
  EXPECT_NEAR(api->GetLitreEx(44, 0, "A92", 270, &params), 270.0049L / 30, 1e-12L);
}

struct ZeroPriceCase {
  const char* name;
  int32_t code;
  std::vector<TestRow> rows;
};

void PrintTo(const ZeroPriceCase& c, std::ostream* out) { *out << c.name; }

class ZeroPriceLitresTest : public ModuleTest, public ::testing::WithParamInterface<ZeroPriceCase> {};

// A price of 0 buys no litres: never an infinity or NaN.
TEST_P(ZeroPriceLitresTest, GivesNoLitres) {
  host.SetPrice("A92", 0, 0);
  host.SetOwnPrice("A92", kTerminal, 0, 0);
  InitWithRules({{.payment = kCashPosition, .rows = GetParam().rows}});
  api->RegCallBack(0, reinterpret_cast<void*>(&TestHost::OwnPriceProc));
  const Variant params = NoParams();
  const int32_t code = GetParam().code;
  for (const long double litres :
       {api->GetLitreEx(static_cast<uint8_t>(code), 0, "A92", 100, &params),
        api->GetLitreEx2(static_cast<uint8_t>(code), 0, "A92", 100, 20, &params),
        api->GetLitreEx3(code, 0, "A92", 100, -1, &params)}) {
    EXPECT_TRUE(std::isfinite(litres));
    EXPECT_EQ(litres, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ZeroPriceLitresTest,
    ::testing::Values(ZeroPriceCase{"base price", ModuleTest::kCan, {}},
                      ZeroPriceCase{"own price", ModuleTest::kTerminal, {}},
                      ZeroPriceCase{"rule without rows", ModuleTest::kCash, {}},
                      ZeroPriceCase{"percent row", ModuleTest::kCash, {{0, 10, kPercent}}},
                      ZeroPriceCase{"money row", ModuleTest::kCash, {{0, 5, kMoney}}},
                      ZeroPriceCase{"litre row", ModuleTest::kCash, {{0, 2, kLitre}}}));

struct FreeRowCase {
  const char* name;
  std::vector<TestRow> rows;
  long double amount;
  long double litres;
};

void PrintTo(const FreeRowCase& c, std::ostream* out) { *out << c.name; }

class FreeRowLitresTest : public ModuleTest, public ::testing::WithParamInterface<FreeRowCase> {};

// A row worth the whole base price or more leaves a price of 0, never less:
// it buys no litres and so never wins, whatever the sign of the amount; the
// amount buys at the base price or under another row.
TEST_P(FreeRowLitresTest, ARowThatLeavesNoPriceNeverWins) {
  host.SetPrice("A92", 0, 30);
  InitWithRules({{.payment = kCashPosition, .rows = GetParam().rows}});
  const Variant params = NoParams();
  const long double amount = GetParam().amount;
  for (const long double litres : {api->GetLitreEx(kCash, 0, "A92", amount, &params),
                                   api->GetLitreEx3(kCash, 0, "A92", amount, -1, &params)}) {
    EXPECT_TRUE(std::isfinite(litres));
    EXPECT_NEAR(litres, GetParam().litres, 1e-12L);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FreeRowLitresTest,
    ::testing::Values(
        FreeRowCase{"money, the whole price", {{0, 30, kMoney}}, 100, 100.0049L / 30},
        FreeRowCase{"money above the price", {{0, 31, kMoney}}, 100, 100.0049L / 30},
        FreeRowCase{"percent 100", {{0, 100, kPercent}}, 100, 100.0049L / 30},
        FreeRowCase{"percent above 100", {{0, 150, kPercent}}, 100, 100.0049L / 30},
        FreeRowCase{"money above the price, a refund", {{0, 31, kMoney}}, -100, -99.9951L / 30},
        FreeRowCase{"percent above 100, a refund", {{0, 150, kPercent}}, -100, -99.9951L / 30},
        FreeRowCase{"money, the whole price, beside 10 %", {{0, 30, kMoney}, {0, 10, kPercent}},
                    100, 100.0049L / 27},
        FreeRowCase{"money above the price, beside 10 %", {{0, 31, kMoney}, {0, 10, kPercent}},
                    100, 100.0049L / 27}));

}  // namespace
}  // namespace velnor::hosttest
