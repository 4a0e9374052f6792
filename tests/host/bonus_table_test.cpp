// SPDX-License-Identifier: MIT
// SaveBonusTable: the sale totals moved into the host's bonus table, the
// records a final call deletes, and the staged rule file it puts in force.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "host/memory_dataset.h"
#include "host/module_test.h"
#include "host/registry_store.h"
#include "host/stderr_capture.h"
#include "velnor7/cp1251.h"

namespace velnor::hosttest {
namespace {

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int32_t kShift = 17;

// A row of the bonus table as the transfer should leave it; the dataset's
// missing columns are skipped.
struct ExpectedRow {
  int32_t vidOpl;
  std::string subType;
  std::string gsm;
  double porog;
  std::string name;
  int32_t ka;
  int64_t price;  // currency, scaled by 10000
  double sold;
  double bonus;
  int64_t money;  // currency, scaled by 10000
};

void ExpectRow(const TableRow& row, const ExpectedRow& expected) {
  EXPECT_EQ(row.at("SmenaNum").integer, kShift);
  EXPECT_EQ(row.at("VidOpl").integer, expected.vidOpl);
  if (row.count("SubVidOpl")) {
    EXPECT_EQ(row.at("SubVidOpl").text, expected.subType);
  }
  EXPECT_EQ(row.at("GSM").text, expected.gsm);
  EXPECT_EQ(row.at("Porog").real, expected.porog);
  EXPECT_EQ(row.at("NameBonus").text, expected.name);
  if (row.count("KA")) {
    EXPECT_EQ(row.at("KA").integer, expected.ka);
  }
  EXPECT_EQ(row.at("Price").money.Scaled(), expected.price);
  EXPECT_NEAR(row.at("ProdanoL").real, expected.sold, 1e-9);
  EXPECT_NEAR(row.at("BonusL").real, expected.bonus, 1e-9);
  if (row.count("Summa")) {
    EXPECT_EQ(row.at("Summa").money.Scaled(), expected.money);
  }
}

class BonusTableTest : public ModuleTest {
protected:
  // Base price 50 for the sales; kind 3 (code 4): 5 % from 100 litres.
  void InitStation(const std::string& extraMainKeys = "") {
    host.SetPrice("A92", 0, 50);
    host.SetPrice("B95", 0, 50);
    host.Answer(kRequestFuelNames, Variant::ArrayOf({"A92", "B95"}));
    testing::WriteFileBytes(
        WindowsPath("cnf.INI"),
        RuleFileText({{.payment = kStatementPosition, .rows = {{100, 5, kPercent}}},
                      {.payment = kCashPosition, .rows = {{0, 3, kPercent}}}},
                     extraMainKeys));
    Variant rules;
    ASSERT_TRUE(api->Init(1, &rules, 0, TestHost::PriceProc, TestHost::RequestProc));
  }
  void Sale(uint8_t code, const Variant& params, const char* fuel, long double volume,
            long double amount, uint8_t kaArg = 0) {
    api->SaveDscInfoEx2(code, fuel, kaArg, volume, volume, amount, 0, &params);
  }
  // Two records: BS_4_Alfa_A92_100_5.0%_True_ (100, 5, 4750) and
  // BS_0_A92_0_3.0%_False_ (10, 0.3, 485).
  void SellTwoRecords() {
    host.Answer(kRequestKaFlag, 1, Variant(true));
    Sale(kStatement, SubType("Alfa"), "A92", 100, 4750, 1);
    Sale(kCash, NoParams(), "A92", 10, 485);
  }
  const ExpectedRow kStatementRow{4, "Alfa", "A92", 100, "5.0%", 1, 512346, 100, 5, 47500000};
  const ExpectedRow kCashRow{0, "", "A92", 0, "3.0%", 0, 512346, 10, 0.3, 4850000};

  std::vector<std::string> RecordNames() const { return RecordValueNames(RegistryPath()); }
  std::string RuleFile() const { return testing::ReadFileBytes(WindowsPath("cnf.INI")); }
};

class FinalTransferTest : public BonusTableTest,
                          public ::testing::WithParamInterface<std::vector<std::string>> {};

// A final call inserts a row per record, whatever the host would answer to
// a merge, deletes the records and closes the table. Its only searches are
// for a row identical to the one it is about to post.
TEST_P(FinalTransferTest, InsertsEveryRecordAndDeletesIt) {
  InitStation();
  SellTwoRecords();
  host.SetPrice("A92", 0, 51.23456L);  // the price at the time of the transfer
  MemoryDataSet table(MemoryDataSet::BonusColumns(GetParam()));
  host.ClearCalls();
  api->SaveBonusTable(&table, kShift, 1);

  ASSERT_EQ(table.Rows().size(), 2u);
  ExpectRow(table.Rows()[0], kStatementRow);
  ExpectRow(table.Rows()[1], kCashRow);
  for (const std::string& missing : GetParam()) EXPECT_EQ(table.Rows()[0].count(missing), 0u);
  EXPECT_EQ(table.Opens(), 1);
  EXPECT_EQ(table.Closes(), 1);
  EXPECT_FALSE(table.Active());
  EXPECT_TRUE(ReadRegistryStore(RegistryPath()).empty());
  EXPECT_THAT(host.Requests(), Not(Contains(kRequestMergeBonus)));
  EXPECT_EQ(table.Locates().size(), 2u);
  for (const std::string& keys : table.Locates()) EXPECT_THAT(keys, EndsWith(";ProdanoL;BonusL"));
}

INSTANTIATE_TEST_SUITE_P(Columns, FinalTransferTest,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"KA", "SubVidOpl"},
                                           std::vector<std::string>{"KA", "SubVidOpl", "Summa"}));

struct MergeCase {
  const char* name;
  Variant answer;
  bool merges;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class MergeAnswerTest : public BonusTableTest, public ::testing::WithParamInterface<MergeCase> {};

// Only True (or -1) selects merging. Merging locates the row of the same key
// and adds to it; otherwise a KA record stays out of a table with a KA field.
TEST_P(MergeAnswerTest, DecidesBetweenAddingAndInserting) {
  InitStation();
  SellTwoRecords();
  host.SetPrice("A92", 0, 51.23456L);
  host.Answer(kRequestMergeBonus, GetParam().answer);
  MemoryDataSet table(MemoryDataSet::BonusColumns());
  table.Open();
  const TableRow existing = {
      {"SmenaNum", IntegerCell(kShift)}, {"VidOpl", IntegerCell(0)}, {"SubVidOpl", TextCell("")},
      {"GSM", TextCell("A92")},          {"Porog", FloatCell(0)},     {"NameBonus", TextCell("3.0%")},
      {"KA", IntegerCell(0)},            {"Price", MoneyCell(500000)}, {"ProdanoL", FloatCell(1)},
      {"BonusL", FloatCell(0.5)},        {"Summa", MoneyCell(1000000)}};
  table.AddRow(existing);
  host.ClearCalls();
  api->SaveBonusTable(&table, kShift, 0);

  // One merge question per record (the fuel names read the sub-type's record).
  EXPECT_EQ(host.Requests(),
            (std::vector<int32_t>{kRequestFuelNames, kRequestMergeBonus, kRequestMergeBonus}));
  ASSERT_EQ(table.Rows().size(), 2u);
  if (GetParam().merges) {
    const std::string keys = "SmenaNum;VidOpl;SubVidOpl;GSM;Porog;NameBonus";
    EXPECT_EQ(table.Locates(), (std::vector<std::string>{keys, keys}));
    ExpectRow(table.Rows()[0], {0, "", "A92", 0, "3.0%", 0, 500000, 11, 0.8, 5850000});
    ExpectRow(table.Rows()[1], kStatementRow);
  } else {
    EXPECT_TRUE(table.Locates().empty());
    ExpectRow(table.Rows()[0], {0, "", "A92", 0, "3.0%", 0, 500000, 1, 0.5, 1000000});
    ExpectRow(table.Rows()[1], kCashRow);
  }
  // A call that is not final keeps every record and leaves the table open.
  EXPECT_EQ(RecordNames().size(), 6u);
  EXPECT_TRUE(table.Active());
  EXPECT_EQ(table.Closes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, MergeAnswerTest,
                         ::testing::Values(MergeCase{"True", Variant(true), true},
                                           MergeCase{"-1", Variant(int32_t{-1}), true},
                                           MergeCase{"1", Variant(int32_t{1}), false},
                                           MergeCase{"False", Variant(false), false}));

TEST_F(BonusTableTest, MergingWithoutSubTypeColumnAddsRecordsOfAnySubType) {
  InitStation();
  Sale(kStatement, SubType("Alfa"), "A92", 100, 4750);
  Sale(kStatement, SubType("Beta"), "A92", 120, 5700);
  host.Answer(kRequestMergeBonus, Variant(true));
  MemoryDataSet table(MemoryDataSet::BonusColumns({"SubVidOpl"}));
  api->SaveBonusTable(&table, kShift, 0);
  const std::string keys = "SmenaNum;VidOpl;GSM;Porog;NameBonus";
  EXPECT_EQ(table.Locates(), (std::vector<std::string>{keys, keys}));
  ASSERT_EQ(table.Rows().size(), 1u);
  ExpectRow(table.Rows()[0], {4, "", "A92", 100, "5.0%", 0, 500000, 220, 11, 104500000});
}

// Without a KA column nothing is merged nor held back, and a call that is not
// final transfers the same totals again.
TEST_F(BonusTableTest, WithoutKaColumnEveryCallInsertsEveryRecord) {
  InitStation();
  SellTwoRecords();
  MemoryDataSet table(MemoryDataSet::BonusColumns({"KA"}));
  for (const bool merge : {true, false}) {
    host.Answer(kRequestMergeBonus, Variant(merge));
    api->SaveBonusTable(&table, kShift, 0);
  }
  EXPECT_TRUE(table.Locates().empty());
  ASSERT_EQ(table.Rows().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    ExpectRow(table.Rows()[i], i % 2 == 0 ? ExpectedRow{4, "Alfa", "A92", 100, "5.0%", 1, 500000,
                                                        100, 5, 47500000}
                                          : ExpectedRow{0, "", "A92", 0, "3.0%", 0, 500000, 10,
                                                        0.3, 4850000});
  }
}

TEST_F(BonusTableTest, ARecordOfNoLitresIsNeverTransferredAndGoesWithTheFinalCall) {
  InitStation();
  Sale(kCash, NoParams(), "B95", 0, 0);
  ASSERT_EQ(RecordNames().size(), 3u);
  host.ClearCalls();
  host.Answer(kRequestMergeBonus, Variant(false));
  MemoryDataSet table(MemoryDataSet::BonusColumns());
  api->SaveBonusTable(&table, kShift, 0);
  EXPECT_TRUE(table.Rows().empty());
  EXPECT_EQ(RecordNames().size(), 3u);
  api->SaveBonusTable(&table, kShift, 1);
  EXPECT_TRUE(table.Rows().empty());
  EXPECT_TRUE(RecordNames().empty());
  EXPECT_TRUE(host.Requests().empty());  // no merge question for an empty record
}

// A record the final call could not transfer keeps its totals for a later
// call, which transfers them before anything else; the call says so.
TEST_F(BonusTableTest, AFinalCallKeepsARecordItFailedToTransferAndSaysSo) {
  InitStation();
  Sale(kCash, NoParams(), "A92", 10, 485);
  Sale(kCash, NoParams(), "B95", 20, 970);
  Sale(kCash, SubType("Alfa"), "B95", 0, 0);
  MemoryDataSet table(MemoryDataSet::BonusColumns());
  table.FailPostWhen([](const TableRow& row) { return row.at("GSM").text == "B95"; });
  try {
    api->SaveBonusTable(&table, kShift, 1);
    ADD_FAILURE() << "no failure reported";
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("1 sale total was not transferred"));
  }
  ASSERT_EQ(table.Rows().size(), 1u);
  ExpectRow(table.Rows()[0], {0, "", "A92", 0, "3.0%", 0, 500000, 10, 0.3, 4850000});
  EXPECT_EQ(table.Closes(), 1);

  table.FailPostWhen(nullptr);
  api->SaveBonusTable(&table, kShift + 1, 1);
  ASSERT_EQ(table.Rows().size(), 2u);
  ExpectRow(table.Rows()[1], {0, "", "B95", 0, "3.0%", 0, 500000, 20, 0.6, 9700000});
  EXPECT_TRUE(ReadRegistryStore(RegistryPath()).empty());
}

TEST_F(BonusTableTest, WithoutHostPriceAFinalCallTransfersNothingAndKeepsTheTotals) {
  InitStation();
  Sale(kCash, NoParams(), "A92", 10, 485);
  Sale(kCash, NoParams(), "B95", 0, 0);
  Variant rules;
  ASSERT_TRUE(api->Init(1, &rules, 0, nullptr, TestHost::RequestProc));
  MemoryDataSet table(MemoryDataSet::BonusColumns());
  EXPECT_THROW(api->SaveBonusTable(&table, kShift, 1), Exception);
  EXPECT_TRUE(table.Rows().empty());
  EXPECT_EQ(table.Closes(), 1);

  ASSERT_TRUE(api->Init(1, &rules, 0, TestHost::PriceProc, TestHost::RequestProc));
  api->SaveBonusTable(&table, kShift, 1);
  ASSERT_EQ(table.Rows().size(), 1u);
  ExpectRow(table.Rows()[0], {0, "", "A92", 0, "3.0%", 0, 500000, 10, 0.3, 4850000});
  EXPECT_TRUE(ReadRegistryStore(RegistryPath()).empty());
}

// "IsUpdate" in cnf.INI marks NewBonus.ini as waiting: the final call copies
// its rules into cnf.INI, clears the mark and puts the rules in force.
TEST_F(BonusTableTest, AFinalCallPutsTheStagedRulesInForce) {
  InitStation("IsUpdate=1\r\n");
  testing::WriteFileBytes(WindowsPath("NewBonus.ini"),
                          RuleFileText({{.payment = kCashPosition, .rows = {{0, 9, kPercent}}}}));
  const Variant params = NoParams();
  MemoryDataSet table(MemoryDataSet::BonusColumns());
  host.Answer(kRequestMergeBonus, Variant(false));
  api->SaveBonusTable(&table, kShift, 0);
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 3);

  api->SaveBonusTable(&table, kShift, 1);
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 9);
  const std::string file = RuleFile();
  EXPECT_NE(file.find("IsUpdate=0"), std::string::npos) << file;
  EXPECT_EQ(file.find("IsUpdate=1"), std::string::npos) << file;

  // The next start reads the staged rules from cnf.INI.
  Variant rules;
  ASSERT_TRUE(api->Init(1, &rules, 0, TestHost::PriceProc, TestHost::RequestProc));
  ASSERT_EQ(rules.HighBound(), 0);
  EXPECT_EQ(rules[0][5][0][1].ToDouble(), 9);
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 9);
}

// Without a readable NewBonus.ini the rules in force stay, cnf.INI and its
// mark too, and the operator is told; the file is applied once it is there.
TEST_F(BonusTableTest, AStagedUpdateWithoutNewBonusIniKeepsTheRulesAndSaysWhy) {
  InitStation("IsUpdate=1\r\n");
  const std::string before = RuleFile();
  const Variant params = NoParams();
  MemoryDataSet table(MemoryDataSet::BonusColumns());
  {
    StderrCapture boxes;
    api->SaveBonusTable(&table, kShift, 1);
    EXPECT_THAT(boxes.Text(), HasSubstr(Cp1251ToUtf8("NewBonus.ini не найден")));
  }
  EXPECT_FALSE(std::filesystem::exists(WindowsPath("NewBonus.ini")));
  EXPECT_EQ(RuleFile(), before);
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 3);

  testing::WriteFileBytes(WindowsPath("NewBonus.ini"),
                          RuleFileText({{.payment = kCashPosition, .rows = {{0, 9, kPercent}}}}));
  api->SaveBonusTable(&table, kShift, 1);
  EXPECT_EQ(api->GetDiscountEx(kCash, 0, "A92", 10, &params), 9);
  EXPECT_NE(RuleFile().find("IsUpdate=0"), std::string::npos);
}

TEST_F(BonusTableTest, WithHostRulesThereIsNothingToTransfer) {
  host.SetPrice("A92", 0, 50);
  InitWithRules({});
  MemoryDataSet table(MemoryDataSet::BonusColumns());
  api->SaveBonusTable(&table, kShift, 1);
  EXPECT_TRUE(table.Rows().empty());
  EXPECT_EQ(table.Closes(), 1);
}

}  // namespace
}  // namespace velnor::hosttest
