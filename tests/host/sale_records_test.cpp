// SPDX-License-Identifier: MIT
// Sale records (SaveDscInfoEx2, SaveDscInfoEx3): the totals a finished sale
// adds to its record in the registry store, and the record's name.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "host/module_test.h"

namespace velnor::hosttest {
namespace {

class SaleRecordTest : public ModuleTest {
protected:
  // Base price 50 for A92. Kind 3 (code 4): 5 % from 100 litres; cash
  // (code 0): 2 bonus litres on B95 only.
  void InitStation(THostPrice price = TestHost::PriceProc) {
    // Prices are set before Init; both fuels cost 50, so 10 litres come to 500 before any
    // discount.
    host.SetPrice("A92", 0, 50);
    host.SetPrice("B95", 0, 50);
    // The rules come from the rule file because records are written only then, as
    // WithHostRulesASaleIsRefused shows.
    InitWithRuleFile({{.payment = kStatementPosition, .fuel = "A92", .rows = {{100, 5, kPercent}}},
                      {.payment = kCashPosition, .fuel = "B95", .rows = {{0, 2, kLitre}}}},
                     price);
  }
  void Sale(uint8_t code, const Variant& params, const char* fuel, long double volume,
            long double quantity, long double amount, uint8_t kaArg = 0) {
    // kaArg is passed on as the argument of the host's KA-flag request; the 0 after amount is
    // fixed for every sale here.
    api->SaveDscInfoEx2(code, fuel, kaArg, volume, quantity, amount, 0, &params);
  }
  void ExpectRecord(const std::string& stem, double sold, double discountLitres, double money) {
    const RecordTotals totals = Record(stem);
    // All three values must exist, or the remaining checks are skipped; the totals are compared
    // within 1e-9.
    ASSERT_TRUE(totals.sold && totals.discountLitres && totals.money) << "no record " << stem;
    EXPECT_NEAR(*totals.sold, sold, 1e-9) << stem;
    EXPECT_NEAR(*totals.discountLitres, discountLitres, 1e-9) << stem;
    EXPECT_NEAR(*totals.money, money, 1e-9) << stem;
  }
  std::vector<std::string> RecordNames() const { return RecordValueNames(RegistryPath()); }
  static std::vector<std::string> Names(const std::string& stem) {
    // The three values are created in the order A, B, C, which the comparisons with
    // RecordValueNames rely on.
    return {stem + "A", stem + "B", stem + "C"};
  }
};

struct SaleCase {
  const char* name;
  uint8_t code;
  Variant params;
  const char* fuel;
  long double volume, quantity, amount;
  bool ka;
  const char* stem;
  double sold, discountLitres, money;
};

void PrintTo(const SaleCase& c, std::ostream* out) { *out << c.name; }

class SaleNameTest : public SaleRecordTest, public ::testing::WithParamInterface<SaleCase> {};

TEST_P(SaleNameTest, NamesTheRecordAfterTheSaleAndItsDiscount) {
  const SaleCase& c = GetParam();
  // Only the request with argument 1 is answered true, so only a sale whose kaArg is 1 becomes a
  // KA sale.
  host.Answer(kRequestKaFlag, 1, Variant(true));
  InitStation();
  Sale(c.code, c.params, c.fuel, c.volume, c.quantity, c.amount, c.ka ? 1 : 0);
  EXPECT_EQ(RecordNames(), Names(c.stem));
  ExpectRecord(c.stem, c.sold, c.discountLitres, c.money);
}

Variant Sub(const char* name) { return Variant::ArrayOf({name}); }

// 100 litres at 50 are 5000, and 5 % off gives 4750 with 5 discount litres; 50 litres are below
// the 100-litre row, so there is no discount text and 0 discount litres; paying 485 for 500 at own
// price reads as 3.0 % and 0.3 litres, 510 as -2.0 % and -0.2 litres, and 500.005 shows as 0.0 %;
// sub-type "ВСЕ" is left out of the name.
INSTANTIATE_TEST_SUITE_P(
    Sales, SaleNameTest,
    ::testing::Values(
        SaleCase{"sub-type, 5 % row", 4, Sub("Alfa"), "A92", 100, 100, 4750, false,
                 "BS_4_Alfa_A92_100_5.0%_False_", 100, 5, 4750},
        SaleCase{"KA sale", 4, Sub("Alfa"), "A92", 100, 100, 4750, true,
                 "BS_4_Alfa_A92_100_5.0%_True_", 100, 5, 4750},
        SaleCase{"sub-type ВСЕ", 4, Sub("ВСЕ"), "A92", 100, 100, 4750, false,
                 "BS_4_A92_100_5.0%_False_", 100, 5, 4750},
        SaleCase{"below the threshold", 4, Sub("Alfa"), "A92", 50, 50, 2500, false,
                 "BS_4_Alfa_A92_0__False_", 50, 0, 2500},
        SaleCase{"no rule", 0, Variant::Null(), "A92", 10, 10, 500, false, "BS_0_A92_0__False_",
                 10, 0, 500},
        SaleCase{"bonus litres", 0, Variant::Null(), "B95", 12, 10, 500, false,
                 "BS_0_B95_0_2л_False_", 12, 2, 500},
        SaleCase{"own price, 3 %", 1, Variant::Null(), "A92", 10, 10, 485, false,
                 "BS_1_A92_0_3.0%_False_", 10, 0.3, 485},
        SaleCase{"own price, paid in full", 1, Variant::Null(), "A92", 10, 10, 500.005L, false,
                 "BS_1_A92_0_0.0%_False_", 10, 0, 500.005},
        SaleCase{"own price, surcharge", 1, Sub("Alfa"), "A92", 10, 10, 510, false,
                 "BS_1_Alfa_A92_0_-2.0%_False_", 10, -0.2, 510}));

TEST_F(SaleRecordTest, SalesOfOneKeyAddUpAndAnotherKaFlagMakesANewRecord) {
  host.Answer(kRequestKaFlag, 7, Variant(true));
  InitStation();
  Sale(kTerminal, NoParams(), "A92", 10, 10, 485);
  Sale(kTerminal, NoParams(), "A92", 10, 10, 485);
  // Two equal sales under one name add up: 10 + 10 litres, 0.3 + 0.3 discount litres and 485 +
  // 485.
  ExpectRecord("BS_1_A92_0_3.0%_False_", 20, 0.6, 970);
  // The argument 7 is answered true, so this sale goes to a separate "True" record and the "False"
  // record is unchanged.
  Sale(kTerminal, NoParams(), "A92", 10, 10, 485, 7);
  ExpectRecord("BS_1_A92_0_3.0%_False_", 20, 0.6, 970);
  ExpectRecord("BS_1_A92_0_3.0%_True_", 10, 0.3, 485);
  EXPECT_EQ(host.CallsOf(HostCall::kRequest).back(), HostCall::Request(kRequestKaFlag, 7));
}

TEST_F(SaleRecordTest, NoSubTypeAndSubTypeAllShareOneRecord) {
  InitStation();
  Sale(kCash, NoParams(), "A92", 10, 10, 500);
  // A sale with no sub-type and one with sub-type "ВСЕ" share a record, while "Alfa" gets its own,
  // giving 6 values from two records of three.
  Sale(kCash, Sub("ВСЕ"), "A92", 20, 20, 1000);
  Sale(kCash, Sub("Alfa"), "A92", 5, 5, 250);
  EXPECT_EQ(RecordNames().size(), 6u);
  ExpectRecord("BS_0_A92_0__False_", 30, 0, 1500);
  ExpectRecord("BS_0_Alfa_A92_0__False_", 5, 0, 250);
}

// Codes wider than a byte go through SaveDscInfoEx3; code 44 is of kind 2 (no discount), so only
// code 300 gets a record.
TEST_F(SaleRecordTest, TheWideCodeIsRecordedInFull) {
  host.AddPayment(300, "Карты 300", 0);
  host.AddPayment(44, "Карты 44", 2);
  InitStation();
  const Variant params = NoParams();
  api->SaveDscInfoEx3(300, "A92", 0, 10, 10, 500, 0, &params);
  api->SaveDscInfoEx3(44, "A92", 0, 10, 10, 500, 0, &params);
  EXPECT_EQ(RecordNames(), Names("BS_300_A92_0__False_"));
}

struct KaAnswerCase {
  const char* name;
  Variant answer;
  bool ka;
};

void PrintTo(const KaAnswerCase& c, std::ostream* out) { *out << c.name; }

class KaAnswerTest : public SaleRecordTest, public ::testing::WithParamInterface<KaAnswerCase> {};

// Only a Boolean answer to request 55 can mark a KA sale.
TEST_P(KaAnswerTest, OnlyABooleanTrueMarksAKaSale) {
  host.Answer(kRequestKaFlag, 3, GetParam().answer);
  InitStation();
  // The calls made during Init are cleared, so the check sees exactly one KA-flag request for the
  // sale.
  host.ClearCalls();
  Sale(kCash, NoParams(), "A92", 10, 10, 500, 3);
  EXPECT_EQ(host.CallsOf(HostCall::kRequest),
            (std::vector<HostCall>{HostCall::Request(kRequestKaFlag, 3)}));
  EXPECT_EQ(RecordNames(),
            Names(GetParam().ka ? "BS_0_A92_0__True_" : "BS_0_A92_0__False_"));
}

// Only Variant(true) counts; the integers 1 and -1, the text "True", false and an empty Variant
// all give a "False" record.
INSTANTIATE_TEST_SUITE_P(Answers, KaAnswerTest,
                         ::testing::Values(KaAnswerCase{"True", Variant(true), true},
                                           KaAnswerCase{"False", Variant(false), false},
                                           KaAnswerCase{"-1", Variant(int32_t{-1}), false},
                                           KaAnswerCase{"1", Variant(int32_t{1}), false},
                                           KaAnswerCase{"text True", Variant("True"), false},
                                           KaAnswerCase{"nothing", Variant(), false}));

TEST_F(SaleRecordTest, ANoDiscountSaleAsksForItsKaFlagButRecordsNothing) {
  InitStation();
  host.ClearCalls();
  Sale(kCan, NoParams(), "A92", 10, 10, 500, 9);
  // The request with the sale's argument 9 is the only call the sale makes to the host.
  EXPECT_EQ(host.Calls(), (std::vector<HostCall>{HostCall::Request(kRequestKaFlag, 9)}));
  EXPECT_TRUE(RecordNames().empty());
}

struct ZeroCase {
  const char* name;
  uint8_t code;
  long double basePrice;
  long double volume, amount;
  const char* stem;
  double sold, money;
};

void PrintTo(const ZeroCase& c, std::ostream* out) { *out << c.name; }

class ZeroDivisorSaleTest : public SaleRecordTest, public ::testing::WithParamInterface<ZeroCase> {};

// A sale of no litres or at no base price has no discount: its litres and
// money are recorded with 0 discount litres, never an infinity or NaN.
TEST_P(ZeroDivisorSaleTest, RecordsTheSaleWithoutDiscountLitres) {
  const ZeroCase& c = GetParam();
  host.SetPrice("A92", 0, c.basePrice);
  // One cash rule for A92 at 5 % from 0 litres, with the base price set by the case.
  InitWithRuleFile({{.payment = kCashPosition, .fuel = "A92", .rows = {{0, 5, kPercent}}}});
  Sale(c.code, NoParams(), "A92", c.volume, c.volume, c.amount);
  EXPECT_EQ(RecordNames(), Names(c.stem));
  const RecordTotals totals = Record(c.stem);
  ASSERT_TRUE(totals.sold && totals.discountLitres && totals.money);
  // Exact comparison: the test expects the sold litres and money stored exactly as given.
  EXPECT_EQ(*totals.sold, c.sold);
  EXPECT_EQ(*totals.discountLitres, 0);
  EXPECT_EQ(*totals.money, c.money);
}

// A kind-1 sale of 0 litres, or one at base price 0, is named with 0.0 %; a rule sale at base
// price 0 keeps the rule's 5.0 % in its name but gets 0 discount litres.
INSTANTIATE_TEST_SUITE_P(
    Sales, ZeroDivisorSaleTest,
    ::testing::Values(ZeroCase{"own price, no litres", ModuleTest::kTerminal, 50, 0, 100,
                               "BS_1_A92_0_0.0%_False_", 0, 100},
                      ZeroCase{"own price, base price 0", ModuleTest::kTerminal, 0, 10, 485,
                               "BS_1_A92_0_0.0%_False_", 10, 485},
                      ZeroCase{"rule, base price 0", ModuleTest::kCash, 0, 10, 485, "BS_0_A92_0_5.0%_False_",
                               10, 485}));

// The totals live under the registry key that only Init with the rule file
// opens; with host rules a sale is refused and nothing is written.
TEST_F(SaleRecordTest, WithHostRulesASaleIsRefused) {
  host.SetPrice("A92", 0, 50);
  InitWithRules({{.payment = kCashPosition, .rows = {{0, 5, kPercent}}}});
  const Variant params = NoParams();
  // Both a rule kind (cash) and an own-price kind (terminal) must be refused with the same
  // message.
  for (const uint8_t code : {kCash, kTerminal}) {
    try {
      api->SaveDscInfoEx2(code, "A92", 0, 10, 10, 485, 0, &params);
      ADD_FAILURE() << "SaveDscInfoEx2 accepted a sale of code " << int{code};
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("only when the rules come from the rule file"),
                std::string::npos)
          << e.what();
    }
  }
  // The refused sales must not even create the store file.
  EXPECT_FALSE(std::filesystem::exists(RegistryPath()));
}

TEST_F(SaleRecordTest, APartlyDeletedRecordStartsAgainFromZero) {
  InitStation();
  Sale(kTerminal, NoParams(), "A92", 10, 10, 485);
  // Only value A of the record is removed.
  DeleteRegistryValue(RegistryPath(), "BS_1_A92_0_3.0%_False_A");
  Sale(kTerminal, NoParams(), "A92", 20, 20, 970);
  // 20, 0.6 and 970 are the second sale alone, so B and C start again from zero too instead of
  // keeping 0.3 and 485.
  ExpectRecord("BS_1_A92_0_3.0%_False_", 20, 0.6, 970);
}

TEST_F(SaleRecordTest, FailuresLeaveTheExportAndWriteNothing) {
  // Without a price callback the module has no base price to use.
  InitStation(nullptr);
  // A kind-1 sale needs the base price.
  EXPECT_THROW(Sale(kTerminal, NoParams(), "A92", 10, 10, 485), Exception);
  // A sub-type that is no text cannot be part of a record name.
  EXPECT_THROW(Sale(kCash, Variant::ArrayOf({int32_t{5}}), "A92", 10, 10, 485), Exception);
  EXPECT_TRUE(RecordNames().empty());
}

// An amount that is no finite number would make its record unreadable for
// good: the sale is refused and the record keeps what it held.
TEST_F(SaleRecordTest, AmountsThatAreNoFiniteNumberAreRefused) {
  // A valid first sale gives the record whose values must survive the refused sales.
  InitStation();
  Sale(kCash, NoParams(), "A92", 10, 10, 500);
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    const char* what;
    uint8_t code;
    long double volume, amount;
  } cases[] = {
      {"infinite litres", kCash, inf, 500},
      {"money that is no number", kCash, 10, nan},
      {"negative infinite money", kCash, 10, -inf},
      {"own-price sale of infinite money", kTerminal, 10, inf},
  };
  for (const auto& c : cases) {
    // Labels any failure with the case it came from.
    SCOPED_TRACE(c.what);
    try {
      Sale(c.code, NoParams(), "A92", c.volume, 10, c.amount);
      ADD_FAILURE() << "recorded";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("is not a finite number"), std::string::npos) << e.what();
    }
  }
  // The refused sales added no record and changed none of the first sale's totals.
  EXPECT_EQ(RecordNames(), Names("BS_0_A92_0__False_"));
  ExpectRecord("BS_0_A92_0__False_", 10, 0, 500);
}

}  // namespace
}  // namespace velnor::hosttest
