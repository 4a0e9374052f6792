// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/compare_time.h"
#include "engine/discount_list.h"
#include "engine/texts.h"
#include "fake_host.h"
#include "platform/message_box.h"
#include "support/payment_catalogue.h"
#include "temp_dir.h"
#include "velnor7/format.h"

namespace velnor {
namespace {

using platform::RecordingMessageBoxer;
using testing::FakeHost;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A host with five payment types and its catalogue, and a scratch directory.
class RuleFileTest : public ::testing::Test {
protected:
  // Codes 0 to 4 are added in order, so each code here sits at the position with the same number.
  // The host request hook is set in the context before the catalogue is built from that context,
  // and the catalogue is put into the context only after it exists.
  RuleFileTest() {
    for (int code = 0; code < 5; ++code) fakeHost.paymentList.Add(code, "P" + std::to_string(code));
    context.hostRequest = FakeHost::RequestProc;
    catalogue = std::make_unique<CPayment>(context);
    context.catalogue = catalogue.get();
  }

  std::string File(const char* name) const { return (dir / name).string(); }

  // A baseline rule that tests then adjust: it runs until 23:59 on all weekdays, with one sub-type
  // element holding kAllText. The begin time and the enabled flag keep the CDiscount defaults,
  // which the saved file shows as 0:00:00 and 1.
  static std::unique_ptr<CDiscount> Rule(int32_t payment, const std::string& fuel) {
    auto rule = std::make_unique<CDiscount>();
    rule->m_Payment = payment;
    rule->m_Gsm = fuel;
    rule->m_EndTime = EncodeTime(23, 59, 0);
    rule->m_Days = kAllWeekdays;
    rule->m_Params = Variant::ArrayOf({kAllText});
    return rule;
  }

  FakeHost fakeHost;
  HostContext context;
  std::unique_ptr<CPayment> catalogue;
  TempDir dir;
  // Collects the message boxes that loads and saves show, so tests can check the exact error text,
  // or that nothing was shown.
  RecordingMessageBoxer boxes;
};

// The expected level, value and type of one discount row, in the order ExpectRows compares them.
struct RowValues {
  long double level, value;
  int type;
};

// The size is asserted first so that the indexing below never runs past m_Items. Each failure
// message names the row index.
void ExpectRows(const CDiscount& rule, std::initializer_list<RowValues> rows) {
  ASSERT_EQ(rule.m_Items.size(), rows.size());
  size_t i = 0;
  for (const RowValues& row : rows) {
    EXPECT_EQ(rule.m_Items[i].m_Level, row.level) << "row " << i;
    EXPECT_EQ(rule.m_Items[i].m_Value, row.value) << "row " << i;
    EXPECT_EQ(rule.m_Items[i].m_Type, row.type) << "row " << i;
    ++i;
  }
}

// The rule appended first shows that a load replaces the list rather than adding to it. A missing
// file is created with zero bytes, and no box is shown.
TEST_F(RuleFileTest, AMissingFileIsCreatedEmptyAndLoadsNoRules) {
  CDiscountList list(context);
  list.Append(Rule(1, "А-92"));
  list.LoadFromFile(File("cnf.INI"));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "cnf.INI"));
  EXPECT_EQ(ReadFileBytes(dir / "cnf.INI"), "");
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Days 0x60 is written as decimal 96, and the second rule's kAllWeekdays is written as 255. Every
// line ends in CR LF, and the header carries Version=2.
TEST_F(RuleFileTest, SavesTheCurrentFormat) {
  CDiscountList list(context);
  auto rule = Rule(4, "А-92");
  rule->m_BegTime = EncodeTime(22, 0, 0);
  rule->m_EndTime = EncodeTime(6, 0, 0);
  rule->m_Days = 0x60;
  rule->m_Enabled = false;
  rule->m_Params = Variant::ArrayOf({"Alfa"});
  // Rows are written in the order they are set, level 10 before level 0. dtMoney is written as
  // type 2 and dtPercent as type 1.
  rule->SetItem(dtMoney, 10, 1.5L);
  rule->SetItem(dtPercent, 0, 5);
  // An enabled day list writes its checked dates in their own section, DISCOUNT_0_Days, as
  // day.month=1.
  rule->m_DayList.m_Enabled = true;
  rule->m_DayList.m_Dates.emplace_back(CDate(23, 2));
  rule->m_DayList.m_Dates.back().m_Checked = true;
  list.Append(std::move(rule));
  // A Null sub-type is saved with the same text as the wildcard fuel. A rule with no rows writes
  // DscCount=0 and no row keys.
  auto legacy = Rule(0, kAllText);
  legacy->m_Params = Variant::Null();
  list.Append(std::move(legacy));

  list.SaveToFile(File("cnf.INI"));
  EXPECT_EQ(ReadFileBytes(dir / "cnf.INI"),
            "[DISCOUNT_MAIN]\r\nDscCount=2\r\nVersion=2\r\n"
            "[DISCOUNT_0]\r\nDscCount=2\r\nDscPayment=4\r\nDscGsm=\xC0-92\r\nDscParams0=Alfa\r\n"
            "DscBegTime=22:00:00\r\nDscEndTime=6:00:00\r\nDscDays=96\r\nDscEnabled=0\r\n"
            "DscLevel0=10\r\nDscValue0=1.5\r\nDscType0=2\r\nDscLevel1=0\r\nDscValue1=5\r\nDscType1=1\r\n"
            "DayListEnabled=1\r\n"
            "[DISCOUNT_0_Days]\r\n23.02=1\r\n"
            "[DISCOUNT_1]\r\nDscCount=0\r\nDscPayment=0\r\nDscGsm=\xC2\xD1\xC5\r\nDscParams0=\xC2\xD1\xC5\r\n"
            "DscBegTime=0:00:00\r\nDscEndTime=23:59:00\r\nDscDays=255\r\nDscEnabled=1\r\n"
            "DayListEnabled=0\r\n");
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The second rule gets the default dates explicitly because, per its comment, an empty day list
// reads back as them. That would make the comparison fail.
TEST_F(RuleFileTest, ASavedListLoadsBackEqualRuleByRule) {
  CDiscountList list(context);
  auto first = Rule(2, "ДТ");
  first->m_BegTime = EncodeTime(7, 30, 0);
  first->m_Days = 0x1F;
  first->SetItem(dtPercent, 0, 3);
  first->SetItem(dtPercent, 100, 5.5L);
  first->SetItem(dtLitre, 1000, 2.25L);
  first->m_DayList.m_Enabled = true;
  FillDefaultDates(first->m_DayList.m_Dates);
  first->m_DayList.m_Dates[3].m_Checked = true;
  list.Append(std::move(first));
  auto second = Rule(8, kAllText);
  second->m_Params = Variant::ArrayOf({"ООО Ромашка"});
  second->m_Enabled = false;
  second->SetItem(dtMoney, 20, 1.2L);
  FillDefaultDates(second->m_DayList.m_Dates);  // an empty day list would read back as these
  list.Append(std::move(second));
  list.SaveToFile(File("round.ini"));

  CDiscountList loaded(context);
  loaded.LoadFromFile(File("round.ini"));
  ASSERT_EQ(loaded.Count(), list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    const CDiscount& a = *list.Get(i);
    const CDiscount& b = *loaded.Get(i);
    EXPECT_EQ(a.m_Payment, b.m_Payment);
    EXPECT_EQ(a.m_Gsm, b.m_Gsm);
    // Times are compared through CompareTime rather than ==, so a time rebuilt from its text form
    // counts as equal whenever CompareTime reports kSame.
    EXPECT_EQ(CompareTime(a.m_BegTime, b.m_BegTime), TimeOrder::kSame);
    EXPECT_EQ(CompareTime(a.m_EndTime, b.m_EndTime), TimeOrder::kSame);
    EXPECT_EQ(a.m_Days, b.m_Days);
    EXPECT_EQ(a.m_Enabled, b.m_Enabled);
    // Sub-types are Variants, so the first elements are compared with VarEquals.
    EXPECT_TRUE(VarEquals(a.m_Params[0], b.m_Params[0]));
    ASSERT_EQ(a.m_Items.size(), b.m_Items.size());
    for (size_t j = 0; j < a.m_Items.size(); ++j) {
      EXPECT_EQ(a.m_Items[j].m_Level, b.m_Items[j].m_Level);
      EXPECT_EQ(a.m_Items[j].m_Value, b.m_Items[j].m_Value);
      EXPECT_EQ(a.m_Items[j].m_Type, b.m_Items[j].m_Type);
    }
    EXPECT_EQ(a.m_DayList.m_Enabled, b.m_DayList.m_Enabled);
    ASSERT_EQ(a.m_DayList.m_Dates.size(), b.m_DayList.m_Dates.size());
    for (size_t j = 0; j < a.m_DayList.m_Dates.size(); ++j) {
      // Dates are compared by their display text plus the checked flag.
      EXPECT_EQ(a.m_DayList.m_Dates[j].DisplayText(), b.m_DayList.m_Dates[j].DisplayText());
      EXPECT_EQ(a.m_DayList.m_Dates[j].m_Checked, b.m_DayList.m_Dates[j].m_Checked);
    }
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

// DscCount=3 names three rules but only two sections exist, so the third rule is built entirely
// from defaults. Spaces around " DscDays = 65" are accepted. A begin time of "bad" falls back to
// 0, and "9:30" with no seconds still reads.
TEST_F(RuleFileTest, KeysAreReadWithTheirDefaults) {
  WriteFileBytes(dir / "cnf.INI",
                 "[DISCOUNT_MAIN]\nDscCount=3\nVersion=2\n"
                 "[DISCOUNT_0]\nDscCount=2\nDscGsm=*\nDscLevel0=0\nDscValue0=5\nDscType0=1\n"
                 "[DISCOUNT_1]\nDscCount=2\nDscPayment=3\nDscLevel0=5\nDscValue0=5\nDscType0=1\n"
                 " DscDays = 65\nDscEnabled=0\nDscBegTime=bad\nDscEndTime=9:30\n");
  CDiscountList list(context);
  list.LoadFromFile(File("cnf.INI"));
  ASSERT_EQ(list.Count(), 3);
  const CDiscount& star = *list.Get(0);
  EXPECT_EQ(star.m_Gsm, kAllText);  // "*" loads as the wildcard
  // The default row 1 has the same level 0 as row 0 and replaces its values. Value 5 and type 1
  // are lost.
  ExpectRows(star, {{0, -1, 255}});  // the missing row 1 (0, -1, 255) merges into row 0
  EXPECT_EQ(star.m_Days, 255);
  EXPECT_TRUE(star.m_Enabled);
  EXPECT_EQ(star.m_Params[0].ToString(), kAllText);
  EXPECT_FALSE(star.m_DayList.m_Enabled);
  EXPECT_EQ(star.m_DayList.m_Dates.size(), 11u);  // the default dates

  const CDiscount& second = *list.Get(1);
  // Here the default row 1 has level 0, which differs from row 0's level 5, so it stays as a
  // second row in read order.
  ExpectRows(second, {{5, 5, 1}, {0, -1, 255}});
  EXPECT_EQ(second.m_Payment, 3);
  EXPECT_EQ(second.m_Days, 65);
  EXPECT_FALSE(second.m_Enabled);
  EXPECT_EQ(second.m_BegTime, 0);
  EXPECT_EQ(second.m_EndTime, EncodeTime(9, 30, 0));

  const CDiscount& missing = *list.Get(2);  // no section at all
  EXPECT_EQ(missing.m_Payment, 0);
  EXPECT_EQ(missing.m_Gsm, "");
  EXPECT_EQ(missing.m_Items.size(), 0u);
  EXPECT_EQ(missing.m_Days, 255);

  // Saved again, the wildcard is written out in full.
  list.SaveToFile(File("cnf.INI"));
  EXPECT_NE(ReadFileBytes(dir / "cnf.INI").find("DscGsm=\xC2\xD1\xC5\r\n"), std::string::npos);
}

// A save does not remove sections past the new count, so DISCOUNT_3 and DISCOUNT_4 stay in the
// file. A load reads only as many sections as DISCOUNT_MAIN's DscCount names, so the three new
// rules are all it finds.
TEST_F(RuleFileTest, SavingFewerRulesLeavesTheOldSectionsUnread) {
  CDiscountList five(context);
  for (int i = 0; i < 5; ++i) five.Append(Rule(i, "А-95"));
  five.SaveToFile(File("cnf.INI"));
  CDiscountList three(context);
  for (int i = 0; i < 3; ++i) three.Append(Rule(i, "А-80"));
  three.SaveToFile(File("cnf.INI"));

  const std::string bytes = ReadFileBytes(dir / "cnf.INI");
  EXPECT_NE(bytes.find("[DISCOUNT_3]"), std::string::npos);
  EXPECT_NE(bytes.find("[DISCOUNT_4]"), std::string::npos);
  CDiscountList loaded(context);
  loaded.LoadFromFile(File("cnf.INI"));
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.Get(2)->m_Gsm, "А-80");
}

// Only the sections of the two loaded rules are erased, together with DISCOUNT_0's Days section
// and the main section. [Other] and the unread DISCOUNT_2 survive, rewritten with CR LF.
TEST_F(RuleFileTest, ClearFileErasesTheSectionsOfTheListItWasLoadedInto) {
  WriteFileBytes(dir / "cnf.INI",
                 "[Other]\nKeep=1\n[DISCOUNT_MAIN]\nDscCount=2\nVersion=2\n[DISCOUNT_0]\nDscCount=0\n"
                 "[DISCOUNT_0_Days]\n01.01=1\n[DISCOUNT_1]\nDscCount=0\n[DISCOUNT_2]\nDscCount=0\n");
  CDiscountList list(context);
  list.LoadFromFile(File("cnf.INI"));
  ASSERT_EQ(list.Count(), 2);
  list.ClearFile(File("cnf.INI"));
  EXPECT_EQ(ReadFileBytes(dir / "cnf.INI"), "[Other]\r\nKeep=1\r\n[DISCOUNT_2]\r\nDscCount=0\r\n");
}

// With CheckTB=1 each usable band is crossed with each Skidka section, band by band. Band 2 begins
// and ends at the same time and gives no rules. Skidka9 has no payment position among the five, so
// it is dropped.
TEST_F(RuleFileTest, TheLegacyFileIsImportedBandByBandAndPaymentByPayment) {
  WriteFileBytes(dir / "old.ini",
                 "[Misc]\nCheckTB=1\nCheckTBeg0=06:00:00\nCheckTEnd0=18:00:00\n"
                 "CheckTBeg1=18:00:00\nCheckTEnd1=06:00:00\nCheckTBeg2=00:00:00\nCheckTEnd2=00:00:00\n"
                 "[Skidka0]\nCount=2\nItem0Skidka=0.05\nItem0Porog=0\nItem1Skidka=0\nItem1Porog=50\n"
                 "Item1SLiter=2\n"
                 "[Skidka3]\nCount=1\nItem0Skidka=0.1\nItem0Porog=10\n"
                 "[Skidka9]\nCount=1\nItem0Skidka=0.5\n");  // no such payment position
  CDiscountList list(context);
  list.LoadFromFile(File("old.ini"));
  ASSERT_EQ(list.Count(), 4);  // bands 0 and 1, payments 0 and 3; band 2 is 00:00-00:00
  const int payments[] = {0, 3, 0, 3};
  // Begin times are fractions of a day: 06:00 is 0.25 and 18:00 is 0.75.
  const TDateTime begins[] = {0.25, 0.25, 0.75, 0.75};
  for (int i = 0; i < 4; ++i) {
    const CDiscount& rule = *list.Get(i);
    EXPECT_EQ(rule.m_Payment, payments[i]);
    EXPECT_EQ(CompareTime(rule.m_BegTime, begins[i]), TimeOrder::kSame);
    EXPECT_EQ(rule.m_Gsm, kAllText);
    EXPECT_TRUE(rule.m_Params.IsNull());
    EXPECT_EQ(rule.m_Days, 255);
    EXPECT_TRUE(rule.m_Enabled);
  }
  // Skidka 0.05 becomes a percent row of 5 at level Porog 0. Row 1 has Skidka 0 and SLiter 2, and
  // loads as a litre row of 2 at level 50.
  ExpectRows(*list.Get(0), {{0, 5, dtPercent}, {50, 2, dtLitre}});
  ExpectRows(*list.Get(1), {{10, 10, dtPercent}});
  EXPECT_TRUE(boxes.Boxes().empty());
}

// With no Misc section, the single rule spans 0:00 to 23:59:59, and 0.03 becomes 3 percent.
TEST_F(RuleFileTest, WithoutTimeBandsTheLegacyRulesCoverTheWholeDay) {
  WriteFileBytes(dir / "old.ini", "[Skidka1]\nCount=1\nItem0Skidka=0.03\n");
  CDiscountList list(context);
  list.LoadFromFile(File("old.ini"));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->m_BegTime, 0);
  EXPECT_EQ(FormatLongTime(list.Get(0)->m_EndTime), "23:59:59");
  ExpectRows(*list.Get(0), {{0, 3, dtPercent}});
}

// One unreadable band time aborts the whole load, leaving no rules. It shows a single box with an
// empty caption and the top-most flag set.
TEST_F(RuleFileTest, AnUnreadableBandTimeStopsTheLoadWithTheMessage) {
  WriteFileBytes(dir / "old.ini", "[Misc]\nCheckTB=1\nCheckTBeg0=soon\n[Skidka0]\nCount=1\n");
  CDiscountList list(context);
  list.LoadFromFile(File("old.ini"));
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Ошибка при загрузке скидок: 'soon' is not a valid time");
  EXPECT_EQ(boxes.Boxes()[0].caption, "");
  EXPECT_EQ(boxes.Boxes()[0].flags & platform::kMbTopMost, platform::kMbTopMost);
}

// Builds a SQLite database with an OrgDog table of three contracts, one of them with an empty
// Name, and points VELNOR_DB_AZS at it. The destructor puts the variable back as it was.
class ContractImportTest : public RuleFileTest {
protected:
  ContractImportTest() {
    const std::string db = (dir / "azs.db").string();
    sqlite3* handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    sqlite3_exec(handle,
                 "CREATE TABLE OrgDog (Name TEXT, GSMName TEXT, Skidka REAL, VidOplat INTEGER);"
                 "INSERT INTO OrgDog VALUES ('Alfa', 'A92', 3.5, 8), ('', 'A95', 9, 8),"
                 " ('\xD0\x92\xD0\xB5\xD0\xB3\xD0\xB0', '\xD0\x94\xD0\xA2', 2, 8);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    // had_ tells an unset variable apart from one set to an empty string, so the destructor either
    // restores the value or removes the variable.
    const char* old = std::getenv("VELNOR_DB_AZS");
    if (old) saved_ = old;
    had_ = old != nullptr;
    setenv("VELNOR_DB_AZS", db.c_str(), 1);
  }
  ~ContractImportTest() override {
    if (had_) {
      setenv("VELNOR_DB_AZS", saved_.c_str(), 1);
    } else {
      unsetenv("VELNOR_DB_AZS");
    }
  }

private:
  std::string saved_;
  bool had_ = false;
};

// The file has no Version key, so after its own rule the loader appends one rule per named
// contract. Each contract rule uses payment VidOplat 8, runs the whole day on all days, and has
// one percent row at level 0 holding Skidka.
TEST_F(ContractImportTest, AFileWithoutVersionGainsTheContractsOnceAfterItsOwnRules) {
  WriteFileBytes(dir / "cnf.INI", "[DISCOUNT_MAIN]\nDscCount=1\n[DISCOUNT_0]\nDscPayment=2\n");
  CDiscountList list(context);
  list.LoadFromFile(File("cnf.INI"));
  ASSERT_EQ(list.Count(), 3);  // its own rule, then Alfa and Вега; the empty name is skipped
  EXPECT_EQ(list.Get(0)->m_Payment, 2);
  const CDiscount& alfa = *list.Get(1);
  EXPECT_EQ(alfa.m_Payment, 8);
  EXPECT_EQ(alfa.m_Gsm, "A92");
  EXPECT_EQ(alfa.m_Params[0].ToString(), "Alfa");
  EXPECT_EQ(alfa.m_Days, 255);
  EXPECT_EQ(FormatLongTime(alfa.m_EndTime), "23:59:59");
  ExpectRows(alfa, {{0, 3.5L, dtPercent}});
  EXPECT_EQ(list.Get(2)->m_Params[0].ToString(), "Вега");
  EXPECT_EQ(list.Get(2)->m_Gsm, "ДТ");
  EXPECT_TRUE(boxes.Boxes().empty());

  // After a save, reloading yields three rules, not five, so the contracts are not imported a
  // second time.
  list.SaveToFile(File("cnf.INI"));
  CDiscountList again(context);
  again.LoadFromFile(File("cnf.INI"));
  EXPECT_EQ(again.Count(), 3);
}

// With no Version key, even a count of zero imports the two named contracts.
TEST_F(ContractImportTest, ARuleCountOfZeroWithoutVersionLoadsTheContractsAlone) {
  WriteFileBytes(dir / "cnf.INI", "[DISCOUNT_MAIN]\nDscCount=0\n");
  CDiscountList list(context);
  list.LoadFromFile(File("cnf.INI"));
  EXPECT_EQ(list.Count(), 2);
}

// The variable is unset right after the load, before any ASSERT can return early, because this
// fixture does not restore it. The import fails with one load-error box, the file's rule is kept,
// and the missing database file is not created.
TEST_F(RuleFileTest, WithoutTheHostDatabaseTheContractImportReportsAndKeepsTheFileRules) {
  setenv("VELNOR_DB_AZS", (dir / "missing.db").c_str(), 1);
  WriteFileBytes(dir / "cnf.INI", "[DISCOUNT_MAIN]\nDscCount=1\n[DISCOUNT_0]\nDscPayment=2\n");
  CDiscountList list(context);
  list.LoadFromFile(File("cnf.INI"));
  unsetenv("VELNOR_DB_AZS");
  EXPECT_EQ(list.Count(), 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text.rfind("Ошибка при загрузке скидок: ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
}

// A rule count over 100000 stops the load before any rule is read.
TEST_F(RuleFileTest, HugeCountsStopTheLoadAndKeepWhatWasRead) {
  WriteFileBytes(dir / "huge.ini", "[DISCOUNT_MAIN]\nDscCount=2000000000\nVersion=2\n");
  CDiscountList list(context);
  list.LoadFromFile(File("huge.ini"));
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Ошибка при загрузке скидок: Rule count 2000000000 exceeds the limit of 100000");

  // The same list is reused: the second load replaces the first. It keeps rule 0 and stops when
  // rule 1's row count exceeds 10000. The first box is still recorded, hence back().
  WriteFileBytes(dir / "rows.ini",
                 "[DISCOUNT_MAIN]\nDscCount=2\nVersion=2\n[DISCOUNT_0]\nDscCount=1\n"
                 "[DISCOUNT_1]\nDscCount=2000000000\n");
  list.LoadFromFile(File("rows.ini"));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(boxes.Boxes().back().text,
            "Ошибка при загрузке скидок: Row count of DISCOUNT_1 2000000000 exceeds the limit of 10000");
}

// The tools' read: the same rules as LoadFromFile, and every failure raised
// instead of shown, with nothing created, changed or kept.
TEST_F(RuleFileTest, ReadFromFileRaisesWhereLoadFromFileShowsAndWritesNothing) {
  // Rule 1's row count is over the limit. The throw leaves the list empty, losing even the
  // appended rule, and leaves the file byte for byte as written.
  const std::string text =
      "[DISCOUNT_MAIN]\nDscCount=2\nVersion=2\n[DISCOUNT_0]\nDscPayment=3\nDscGsm=А-92\n"
      "[DISCOUNT_1]\nDscCount=2000000000\n";
  WriteFileBytes(dir / "rows.ini", text);
  CDiscountList list(context);
  list.Append(Rule(1, "ДТ"));
  EXPECT_THROW(list.ReadFromFile(File("rows.ini")), Exception);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "rows.ini"), text);

  list.Append(Rule(1, "ДТ"));
  // Unlike LoadFromFile, a missing file is not created, and a directory name throws as well.
  for (const char* name : {"missing.ini", ""}) {
    EXPECT_THROW(list.ReadFromFile(File(name)), Exception) << name;  // "" names the directory
    EXPECT_EQ(list.Count(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));

  WriteFileBytes(dir / "one.ini", "[DISCOUNT_MAIN]\nDscCount=1\nVersion=2\n[DISCOUNT_0]\nDscPayment=3\n");
  list.ReadFromFile(File("one.ini"));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->m_Payment, 3);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// An unassigned sub-type makes the save fail with a save-error box. The file keeps its LF-only
// bytes, so nothing of the failed save was written.
TEST_F(RuleFileTest, AFailedSaveReportsAndLeavesTheFileAsItWas) {
  WriteFileBytes(dir / "cnf.INI", "[DISCOUNT_MAIN]\nDscCount=0\nVersion=2\n");
  CDiscountList list(context);
  list.Append(Rule(1, "А-92"));
  auto unassigned = Rule(2, "А-92");
  unassigned->m_Params = Variant();
  list.Append(std::move(unassigned));
  list.SaveToFile(File("cnf.INI"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text.rfind("Ошибка при сохранении скидок: ", 0), 0u);
  EXPECT_EQ(ReadFileBytes(dir / "cnf.INI"), "[DISCOUNT_MAIN]\nDscCount=0\nVersion=2\n");

  // A path in a directory that does not exist also ends in a box rather than a throw.
  list.SaveToFile(File("no-such-dir/cnf.INI"));
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

}  // namespace
}  // namespace velnor
