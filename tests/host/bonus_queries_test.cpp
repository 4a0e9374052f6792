// SPDX-License-Identifier: MIT
// The bonus litres of a sale (GetBonusEx, GetBonusEx2).

#include <gtest/gtest.h>

#include "host/module_test.h"

namespace velnor::hosttest {
namespace {

class BonusQueryTest : public ModuleTest {
protected:
  // Code 104 is a variant of code 4 ("Ведомость +", kind 3); this host
  // reports it as never discounted. Each has a bonus rule of its own.
  void SetUp() override {
    ModuleTest::SetUp();
    host.AddPayment(104, "Ведомость ++", 2);  // position 4
    InitWithRules({{.payment = kStatementPosition, .rows = {{0, 5, kLitre}}},
                   {.payment = 4, .rows = {{0, 2, kLitre}}},
                   {.payment = kCashPosition, .rows = {{0, 1, kLitre}, {10, 3, kLitre}}},
                   {.payment = kTerminalPosition, .rows = {{0, 4, kLitre}}}});
  }
  const Variant params = NoParams();
};

// The kind comes from the base code (104 mod 100 = 4, kind 3), the rule from
// the full code 104.
TEST_F(BonusQueryTest, TheKindComesFromTheBaseCodeAndTheRuleFromTheFullCode) {
  EXPECT_EQ(api->GetBonusEx(104, 0, "A92", 10, &params), 2);
  EXPECT_EQ(api->GetBonusEx2(104, 0, "A92", 10, &params), 2);
  EXPECT_EQ(api->GetBonusEx(kStatement, 0, "A92", 10, &params), 5);
  // A negative code has a negative base code, which no payment type has.
  EXPECT_EQ(api->GetBonusEx2(-104, 0, "A92", 10, &params), 0);
  // Only rule kinds give a bonus.
  EXPECT_EQ(api->GetBonusEx(kTerminal, 0, "A92", 10, &params), 0);
}

struct BonusQuantityCase {
  long double quantity;
  long double bonus;
};

void PrintTo(const BonusQuantityCase& c, std::ostream* out) {
  *out << "quantity " << static_cast<double>(c.quantity);
}

class BonusQuantityTest : public BonusQueryTest,
                          public ::testing::WithParamInterface<BonusQuantityCase> {};

TEST_P(BonusQuantityTest, TheQuantityIsRoundedToThreeDecimalsFirst) {
  EXPECT_EQ(api->GetBonusEx(kCash, 0, "A92", GetParam().quantity, &params), GetParam().bonus);
}

INSTANTIATE_TEST_SUITE_P(Quantities, BonusQuantityTest,
                         ::testing::Values(BonusQuantityCase{9.9994L, 1},
                                           BonusQuantityCase{9.9995L, 3},
                                           BonusQuantityCase{10, 3},
                                           BonusQuantityCase{0, 1}));

using BonusRowTest = ModuleTest;

TEST_F(BonusRowTest, OnlyALitreRowIsABonus) {
  host.AddPayment(2, "Товарные карты", 0);  // position 4
  InitWithRules({{.payment = kCashPosition, .rows = {{0, 5, kPercent}}},
                 {.payment = 4, .rows = {{0, 1.5L, kMoney}}}});
  const Variant params = NoParams();
  EXPECT_EQ(api->GetBonusEx(kCash, 0, "A92", 10, &params), 0);
  EXPECT_EQ(api->GetBonusEx(2, 0, "A92", 10, &params), 0);
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 5);
}

}  // namespace
}  // namespace velnor::hosttest
