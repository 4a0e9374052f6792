// SPDX-License-Identifier: MIT
// The discount in percent and the price per litre (GetDiscountEx,
// GetDiscountEx2, GetDscPriceEx, GetDscPriceEx2), by payment kind.

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

#include "host/module_test.h"
#include "host/stderr_capture.h"
#include "velnor7/cp1251.h"

namespace velnor::hosttest {
namespace {

using DiscountQueryTest = ModuleTest;

struct OwnPriceCase {
  long double paymentPrice;
  long double discount;
};

void PrintTo(const OwnPriceCase& c, std::ostream* out) {
  *out << "price " << static_cast<double>(c.paymentPrice);
}

class OwnPriceDiscountTest : public ModuleTest, public ::testing::WithParamInterface<OwnPriceCase> {};

// Kind 1: the base price, then the payment type's price, and the difference
// in percent to one decimal. The own-price callback plays no part.
TEST_P(OwnPriceDiscountTest, ComparesThePaymentPriceWithTheBasePrice) {
  // Base price of 50 for payment code 0, against which the payment type's price is compared.
  host.SetPrice("A92", 0, 50);
  host.SetPrice("A92", kTerminal, GetParam().paymentPrice);
  InitWithRules({});
  // The own-price callback is registered only so the call check below can show that this kind
  // never uses it.
  api->RegCallBack(0, reinterpret_cast<void*>(&TestHost::OwnPriceProc));
  // Calls from Init are dropped, so the check below sees only the query's calls.
  host.ClearCalls();
  const Variant params = NoParams();
  // For a payment price of 48.33, a difference of 1.67 on a base of 50 is 3.34 percent, which is
  // expected as 3.3.
  EXPECT_EQ(api->GetDiscountEx(kTerminal, 0, "A92", 10, &params), GetParam().discount);
  // The order matters: first the base price at code 0, then the payment's own code, and no
  // own-price call.
  EXPECT_EQ(host.Calls(), (std::vector<HostCall>{HostCall::Price("A92", 0),
                                                 HostCall::Price("A92", kTerminal)}));
}

INSTANTIATE_TEST_SUITE_P(Prices, OwnPriceDiscountTest,
                         ::testing::Values(OwnPriceCase{48.5L, 3.0L}, OwnPriceCase{48.33L, 3.3L},
                                           OwnPriceCase{50, 0},
                                           // a surcharge rounds towards zero
                                           OwnPriceCase{51, -1.9L}));

TEST_F(DiscountQueryTest, OwnPriceDiscountPassesOnlyTheLowByteOfTheCodeToHostPrice) {
  // 301 is 256 + 45, so the host is asked for the price at 45 while the query itself is given 301.
  constexpr int32_t kCard = 301;  // low byte 45
  // The third argument 1 registers the card in the kind this test exercises, the one compared
  // against the base price.
  host.AddPayment(kCard, "Дисконтные карты", 1);
  host.SetPrice("A92", 0, 50);
  host.SetPrice("A92", 45, 48.5L);
  InitWithRules({});
  host.ClearCalls();
  const Variant params = NoParams();
  // 48.5 against a base of 50 is 1.5 below, which is 3.0 percent.
  EXPECT_EQ(api->GetDiscountEx2(kCard, 0, "A92", 10, &params), 3.0L);
  EXPECT_EQ(host.Calls(),
            (std::vector<HostCall>{HostCall::Price("A92", 0), HostCall::Price("A92", 45)}));
}

TEST_F(DiscountQueryTest, OwnPriceDiscountIsZeroWithoutHostPriceOrWithoutABasePrice) {
  // The nullptr takes away the host's price callback, so nothing can be priced and no price call
  // may appear.
  InitWithRules({}, nullptr);
  const Variant params = NoParams();
  EXPECT_EQ(api->GetDiscountEx(kTerminal, 0, "A92", 10, &params), 0);
  EXPECT_TRUE(host.CallsOf(HostCall::kPrice).empty());

  // A base price of 0 gives no discount rather than an infinity.
  host.SetPrice("A92", 0, 0);
  host.SetPrice("A92", kTerminal, 48);
  InitWithRules({});
  const long double discount = api->GetDiscountEx(kTerminal, 0, "A92", 10, &params);
  // Dividing by a base of 0 could give an infinity or NaN, so finiteness is checked before the
  // value.
  EXPECT_TRUE(std::isfinite(discount));
  EXPECT_EQ(discount, 0);
}

TEST_F(DiscountQueryTest, NoDiscountKindGivesTheBasePriceAndNoDiscount) {
  host.SetPrice("A92", 0, 51.5L);
  InitWithRules({{.payment = 3, .rows = {{0, 5, kPercent}}}});  // a rule for code 5 is ignored
  host.ClearCalls();
  const Variant params = NoParams();
  EXPECT_EQ(api->GetDiscountEx(kCan, 0, "A92", 10, &params), 0);
  // For this kind the discount query does not ask the host anything.
  EXPECT_TRUE(host.Calls().empty());
  // The price query asks only for the base price, and 51.5 already has two decimals.
  EXPECT_NEAR(api->GetDscPriceEx(kCan, 0, "A92", 10, &params), 51.5L, 1e-15L);
  EXPECT_EQ(host.Calls(), (std::vector<HostCall>{HostCall::Price("A92", 0)}));
}

TEST_F(DiscountQueryTest, AnUnknownCodeIsNeverDiscounted) {
  host.SetPrice("A92", 0, 51.5L);
  InitWithRules({{.payment = kCashPosition, .rows = {{0, 5, kPercent}}}});
  const Variant params = NoParams();
  // Code 77 is absent from the payment list, so no rule applies and the base price comes back
  // unchanged.
  EXPECT_EQ(api->GetDiscountEx(77, 0, "A92", 10, &params), 0);
  EXPECT_NEAR(api->GetDscPriceEx(77, 0, "A92", 10, &params), 51.5L, 1e-15L);
}

struct RowTypeCase {
  const char* name;
  int32_t type;
  long double value;
  long double base;  // HostPrice(fuel, 0); a fuel the host does not know costs 0
  long double discount;
  long double price;
};

void PrintTo(const RowTypeCase& c, std::ostream* out) { *out << c.name; }

class RowTypeTest : public ModuleTest, public ::testing::WithParamInterface<RowTypeCase> {};

// Only a percentage row is a discount; the price query applies a money row
// too. A row takes the price down to 0 at most, rounded or not.
TEST_P(RowTypeTest, DiscountAndPriceOfTheMatchingRow) {
  const RowTypeCase& c = GetParam();
  host.SetPrice("A92", 0, c.base);
  InitWithRules({{.payment = kCashPosition, .rows = {{0, c.value, c.type}}}});
  const Variant rounded = NoParams();
  // An array whose element 1 is true, which the rounding cases below show turns off rounding to
  // two decimals.
  const Variant unrounded = Variant::ArrayOf({"", true});
  // Only the percent case expects a non-zero discount; money and litre rows report 0.
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &rounded), c.discount);
  for (const Variant* params : {&rounded, &unrounded}) {
    // Both price entry points, the byte-code one and the integer-code one, must agree under both
    // parameter sets.
    for (const long double price : {api->GetDscPriceEx(kCash, 0, "A92", 10, params),
                                    api->GetDscPriceEx2(kCash, 0, "A92", 10, params)}) {
      EXPECT_NEAR(price, c.price, 1e-12L);
      // A price capped at zero, such as money 50.01 on 50 or 150 percent, must come out as +0 and
      // not -0.
      EXPECT_FALSE(std::signbit(price)) << "a price of -0";
    }
  }
}

// Worked cases: 5 percent of 50 gives 47.5, and money 1.5 gives 48.5. A litre row leaves the price
// at 50. Percent 150 reports a discount of 150 but a price of 0.
INSTANTIATE_TEST_SUITE_P(
    Types, RowTypeTest,
    ::testing::Values(RowTypeCase{"percent", kPercent, 5, 50, 5, 47.5L},
                      RowTypeCase{"money", kMoney, 1.5L, 50, 0, 48.5L},
                      RowTypeCase{"litre", kLitre, 1.5L, 50, 0, 50},
                      RowTypeCase{"money, a cent short of the price", kMoney, 49.99L, 50, 0, 0.01L},
                      RowTypeCase{"money, the whole price", kMoney, 50, 50, 0, 0},
                      RowTypeCase{"money above the price", kMoney, 50.01L, 50, 0, 0},
                      RowTypeCase{"money, unknown fuel", kMoney, 0.99L, 0, 0, 0},
                      RowTypeCase{"percent, unknown fuel", kPercent, 5, 0, 5, 0},
                      RowTypeCase{"percent 100", kPercent, 100, 50, 100, 0},
                      RowTypeCase{"percent above 100", kPercent, 150, 50, 150, 0}));

struct QuantityCase {
  long double quantity;
  long double discount;
};

// Six significant digits are enough to tell 10.0004 from 10.0005 in the case names.
void PrintTo(const QuantityCase& c, std::ostream* out) {
  *out << "quantity " << std::setprecision(6) << static_cast<double>(c.quantity);
}

class QuantityRoundingTest : public ModuleTest, public ::testing::WithParamInterface<QuantityCase> {};

// The quantity is brought to three decimals, halves up, before the row is
// chosen.
TEST_P(QuantityRoundingTest, ChoosesTheRowOfTheRoundedQuantity) {
  // A row from quantity 0 at 3 percent, and one from 10.001 at 7 percent.
  InitWithRules({{.payment = kCashPosition, .rows = {{0, 3, kPercent}, {10.001L, 7, kPercent}}}});
  const Variant params = NoParams();
  // 10.0004 rounds to 10.000, below the second row, so it gets 3. 10.0005 rounds up to 10.001 and
  // gets 7.
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", GetParam().quantity, &params),
            GetParam().discount);
}

INSTANTIATE_TEST_SUITE_P(Quantities, QuantityRoundingTest,
                         ::testing::Values(QuantityCase{10.0004L, 3}, QuantityCase{10.0005L, 7},
                                           QuantityCase{10, 3}, QuantityCase{10.002L, 7}));

struct RoundingCase {
  const char* name;
  int32_t code;
  Variant params;
  long double price;
};

void PrintTo(const RoundingCase& c, std::ostream* out) { *out << c.name; }

class PriceRoundingTest : public ModuleTest, public ::testing::WithParamInterface<RoundingCase> {};

// Prices reach the till with two decimals unless element 1 of the sale
// parameters asks otherwise, whatever the price source.
TEST_P(PriceRoundingTest, RoundsUnlessElementOneAsksOtherwise) {
  // 30.99 less 5.5 percent is 29.28555, which rounds to 29.29.
  host.SetPrice("A92", 0, 30.99L);
  // The own price 48.333 for kTerminal rounds to 48.33.
  host.SetOwnPrice("A92", kTerminal, 0, 48.333L);
  // Code 15 is registered in kind 2 and priced from B95's base of 51.555, which rounds to 51.56.
  host.AddPayment(15, "Мерник 2", 2);
  host.SetPrice("B95", 0, 51.555L);
  InitWithRules({{.payment = kCashPosition, .rows = {{0, 5.5L, kPercent}}}});
  api->RegCallBack(0, reinterpret_cast<void*>(&TestHost::OwnPriceProc));
  const RoundingCase& c = GetParam();
  const char* fuel = c.code == 15 ? "B95" : "A92";
  // The byte-code query needs a uint8_t. Every code used in these cases fits in one.
  EXPECT_NEAR(api->GetDscPriceEx(static_cast<uint8_t>(c.code), 0, fuel, 10, &c.params), c.price,
              1e-12L);
  EXPECT_NEAR(api->GetDscPriceEx2(c.code, 0, fuel, 10, &c.params), c.price, 1e-12L);
}

Variant Params(Variant subType, Variant flag) { return Variant::ArrayOf({subType, flag}); }

// Rounding stays on for Null, for a one-element array, and for element 1 being False or 0. True
// and -1 both turn it off.
INSTANTIATE_TEST_SUITE_P(
    Params, PriceRoundingTest,
    ::testing::Values(
        RoundingCase{"rule, Null", 0, Variant::Null(), 29.29L},
        RoundingCase{"rule, one element", 0, Variant::ArrayOf({"Alfa"}), 29.29L},
        RoundingCase{"rule, element 1 False", 0, Params("Alfa", false), 29.29L},
        RoundingCase{"rule, element 1 is 0", 0, Params("Alfa", int32_t{0}), 29.29L},
        RoundingCase{"rule, element 1 True", 0, Params("Alfa", true), 29.28555L},
        RoundingCase{"rule, element 1 is -1", 0, Params("Alfa", int32_t{-1}), 29.28555L},
        RoundingCase{"own price, Null", ModuleTest::kTerminal, Variant::Null(), 48.33L},
        RoundingCase{"own price, element 1 True", ModuleTest::kTerminal, Params("", true), 48.333L},
        RoundingCase{"base price, one element", 15, Variant::ArrayOf({""}), 51.56L},
        RoundingCase{"base price, element 1 True", 15, Params("", true), 51.555L}));

TEST_F(DiscountQueryTest, PriceParamsThatAreNoArrayRaise) {
  host.SetPrice("A92", 0, 51.5L);
  InitWithRules({});
  const Variant params("Alfa");
  // A plain string in place of an array raises, even for a kind that applies no discount.
  EXPECT_THROW(api->GetDscPriceEx(kCan, 0, "A92", 10, &params), Exception);
}

// GetDiscountEx2 looks the full code up: 105 is not 5 and 261 is not 5.
TEST_F(DiscountQueryTest, TheIntegerCodeIsLookedUpInFull) {
  host.AddPayment(105, "Мерник +", 0);    // position 4
  host.AddPayment(261, "Мерник ++", 0);   // position 5
  host.SetPrice("A92", 0, 50);
  InitWithRules({{.payment = 4, .rows = {{0, 7, kPercent}}},
                 {.payment = 5, .rows = {{0, 9, kPercent}}},
                 {.payment = 3, .rows = {{0, 1, kPercent}}}});
  const Variant params = NoParams();
  EXPECT_EQ(api->GetDiscountEx2(105, 0, "A92", 10, &params), 7);
  EXPECT_EQ(api->GetDiscountEx2(261, 0, "A92", 10, &params), 9);
  EXPECT_EQ(api->GetDiscountEx2(kCan, 0, "A92", 10, &params), 0);
  // 7 percent off 50 is 46.5.
  EXPECT_NEAR(api->GetDscPriceEx2(105, 0, "A92", 10, &params), 46.5L, 1e-12L);
}

// A rule-kind code that the host's payment list no longer holds: the rule
// matching reports it in a box, once per query, and finds no rule.
TEST_F(DiscountQueryTest, ACodeMissingFromThePaymentListShowsTheBoxOncePerQuery) {
  host.SetPrice("A92", 0, 50.555L);
  InitWithRules({{.payment = kCashPosition, .rows = {{0, 5, kPercent}}}});
  // Changing the code stored at the cash position leaves kCash's rule pointing at a code the list
  // no longer holds.
  host.Payments().SetCode(kCashPosition, 33);
  const std::string box = Cp1251ToUtf8(
      "[] Ошибка при получении размера скидки(m_param): "
      "Настроена скидка на несуществующий вид оплаты\n");
  const Variant params = NoParams();
  // Message boxes appear on stderr as lines starting with '[', which is what this capture
  // collects.
  StderrCapture boxes;
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 0);
  EXPECT_EQ(boxes.Text(), box);
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 0);
  // The second query shows the box again; nothing suppresses repeats.
  EXPECT_EQ(boxes.Count(box), 2);
  // No rule: the base price, brought to two decimals.
  EXPECT_NEAR(api->GetDscPriceEx(kCash, 0, "A92", 10, &params), 50.56L, 1e-12L);
  EXPECT_EQ(boxes.Count(box), 3);
  // Exactly three boxes are shown, one per query, and nothing else.
  EXPECT_EQ(boxes.Text(), box + box + box);
}

// The own price of kind 1 comes only from the callback registered with
// RegCallBack index 0; other indexes change nothing and a null one removes it.
TEST_F(DiscountQueryTest, OwnPriceComesOnlyFromTheCallbackOfIndexZero) {
  host.SetPrice("A92", 0, 50);
  host.SetOwnPrice("A92", kTerminal, 200, 48.333L);
  InitWithRules({});
  const Variant params = NoParams();
  const auto price = [&] { return api->GetDscPriceEx(kTerminal, 200, "A92", 10, &params); };

  // With no callback registered at index 0, the price is 0 rather than the base price.
  EXPECT_EQ(price(), 0);
  api->RegCallBack(1, reinterpret_cast<void*>(&TestHost::OwnPriceProc));
  // A callback at index 1 is stored under another index and is not consulted for the own price.
  EXPECT_EQ(price(), 0);
  EXPECT_TRUE(host.CallsOf(HostCall::kOwnPrice).empty());

  api->RegCallBack(0, reinterpret_cast<void*>(&TestHost::OwnPriceProc));
  // The callback's 48.333 is rounded to two decimals, because the parameters carry no flag.
  EXPECT_NEAR(price(), 48.33L, 1e-12L);
  EXPECT_EQ(host.CallsOf(HostCall::kOwnPrice),
            (std::vector<HostCall>{HostCall::OwnPrice("A92", kTerminal, 200)}));

  // A null pointer at index 0 removes the callback, and the price drops back to 0.
  api->RegCallBack(0, nullptr);
  EXPECT_EQ(price(), 0);
  EXPECT_EQ(host.CallsOf(HostCall::kOwnPrice).size(), 1u);
  // None of these price queries for this kind asked the host for a base price.
  EXPECT_TRUE(host.CallsOf(HostCall::kPrice).empty());
}

TEST_F(DiscountQueryTest, TheIntegerPriceQueryPassesTheFullCodeToTheOwnPrice) {
  constexpr int32_t kCard = 301;
  host.AddPayment(kCard, "Дисконтные карты", 1);
  host.SetOwnPrice("A92", kCard, 7, 47.5L);
  InitWithRules({});
  api->RegCallBack(0, reinterpret_cast<void*>(&TestHost::OwnPriceProc));
  const Variant params = NoParams();
  // Unlike the discount query, which passes only the low byte 45, the integer price query passes
  // 301 whole to the own-price callback.
  EXPECT_NEAR(api->GetDscPriceEx2(kCard, 7, "A92", 10, &params), 47.5L, 1e-12L);
  EXPECT_EQ(host.CallsOf(HostCall::kOwnPrice),
            (std::vector<HostCall>{HostCall::OwnPrice("A92", kCard, 7)}));
}

}  // namespace
}  // namespace velnor::hosttest
