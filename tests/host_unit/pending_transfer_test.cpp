// SPDX-License-Identifier: MIT
// Transfer-pending entries: their stored form, and how a transfer settles
// the entries an interrupted one left behind before it does anything else.

#include "engine/pending_transfer.h"

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <gtest/gtest.h>

#include "engine/record_values.h"
#include "host/memory_dataset.h"
#include "host/module_api.h"
#include "host/test_host.h"
#include "platform/message_box.h"
#include "platform/process_identity.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using hosttest::FloatCell;
using hosttest::IntegerCell;
using hosttest::MemoryDataSet;
using hosttest::MoneyCell;
using hosttest::TableRow;
using hosttest::TextCell;
using ::testing::HasSubstr;
using Stage = PendingTransfer::Stage;

constexpr int32_t kShift = 7;

PendingTransfer Entry(Stage stage) {
  PendingTransfer entry;
  entry.shift = kShift;
  entry.key = {4, "a_b", "А_92", 100, "5.0%", true};
  entry.sold = 100;
  entry.discountLitres = 5;
  entry.money = 4750;
  entry.stage = stage;
  return entry;
}

// The row a transfer of Entry() posts.
TableRow EntryRow() {
  return {{"SmenaNum", IntegerCell(kShift)}, {"VidOpl", IntegerCell(4)},
          {"SubVidOpl", TextCell("a_b")},    {"GSM", TextCell("А_92")},
          {"Porog", FloatCell(100)},         {"NameBonus", TextCell("5.0%")},
          {"KA", IntegerCell(1)},            {"Price", MoneyCell(500000)},
          {"ProdanoL", FloatCell(100)},      {"BonusL", FloatCell(5)},
          {"Summa", MoneyCell(47500000)}};
}

TEST(PendingTransfer, ReadsBackAsWrittenAndRefusesOtherBytes) {
  PendingTransfer entry = Entry(Stage::kPostingBesideIdenticalRow);
  entry.transferId = "0123456789abcdef0123456789abcdef";
  entry.claimedBy = platform::ProcessIdentity{4321, 987654321};
  entry.claims = 3;
  const PendingTransfer read = DecodePending(EncodePending(entry), "BT_x");
  EXPECT_EQ(read.transferId, entry.transferId);
  EXPECT_EQ(read.claimedBy, entry.claimedBy);
  EXPECT_EQ(read.claims, entry.claims);
  EXPECT_EQ(read.shift, entry.shift);
  EXPECT_EQ(read.key, entry.key);
  EXPECT_EQ(read.sold, entry.sold);
  EXPECT_EQ(read.discountLitres, entry.discountLitres);
  EXPECT_EQ(read.money, entry.money);
  EXPECT_EQ(read.stage, entry.stage);

  const std::string bytes = EncodePending(entry).data;
  std::string badStage = bytes;
  badStage[13] = 9;
  const platform::RegistryValue others[] = {
      {platform::kRegBinary, bytes.substr(0, bytes.size() - 1)},
      {platform::kRegBinary, bytes + "x"},
      {platform::kRegBinary, "XXXX" + bytes.substr(4)},
      {platform::kRegBinary, badStage},
      {platform::kRegSz, bytes},
  };
  for (const auto& value : others) EXPECT_THROW(DecodePending(value, "BT_x"), Exception);
}

// An entry written before transfer identities (tag "VPT1", ending after the
// text) reads with neither identity nor claim.
TEST(PendingTransfer, ReadsTheFormatBeforeIdentities) {
  const PendingTransfer entry = Entry(Stage::kPosting);
  const std::string bytes = EncodePending(entry).data;
  const size_t identityAndClaim = sizeof(uint32_t) + sizeof(int32_t) + sizeof(uint64_t) + sizeof(uint32_t);
  const std::string old = "VPT1" + bytes.substr(4, bytes.size() - 4 - identityAndClaim);
  const PendingTransfer read = DecodePending({platform::kRegBinary, old}, "BT_x");
  EXPECT_EQ(read.key, entry.key);
  EXPECT_EQ(read.stage, Stage::kPosting);
  EXPECT_EQ(read.money, entry.money);
  EXPECT_TRUE(read.transferId.empty());
  EXPECT_FALSE(read.claimedBy);
  EXPECT_THROW(DecodePending({platform::kRegBinary, "VPT2" + old.substr(4)}, "BT_x"), Exception);
}

TEST(PendingTransfer, NamesAreOutsideTheRecordGrammar) {
  const std::string name = PendingName(Entry(Stage::kMoved));
  EXPECT_EQ(name, "BT_7_4_a_b_А_92_100_5.0%_True_P");
  EXPECT_TRUE(IsPendingName(name));
  EXPECT_FALSE(IsRecordName(name));
  EXPECT_EQ(PendingName(Entry(Stage::kMoved), 2), name + "2");
}

// A module state over a memory registry and a host selling А_92 at 50.
class SettlementTest : public ::testing::Test {
protected:
  SettlementTest() {
    host_.SetPrice("А_92", 0, 50);
    host_.Answer(kRequestFuelNames, Variant::ArrayOf({"А_92"}));
    state_.context.hostPrice = hosttest::TestHost::PriceProc;
    state_.context.hostRequest = hosttest::TestHost::RequestProc;
    state_.registryStore = platform::NewMemoryRegistry();
    state_.registryKey = state_.registryStore->OpenKey(kModuleRegistryKey);
  }

  void Leave(const PendingTransfer& entry) {
    state_.registryKey->Write(PendingName(entry), EncodePending(entry));
  }
  // A report (non-final) call, which settles like every call.
  void Transfer() { TransferBonusTable(state_, &table_, kShift + 1, false); }
  std::vector<std::string> Names() { return state_.registryKey->ValueNames(); }

  hosttest::TestHost host_;
  ModuleState state_;
  MemoryDataSet table_{MemoryDataSet::BonusColumns()};
  platform::RecordingMessageBoxer boxes_;
};

struct SettleCase {
  const char* what;
  Stage stage;
  bool rowInTable;
  size_t rowsAfter;
};

void PrintTo(const SettleCase& c, std::ostream* out) { *out << c.what; }

class SettleTest : public SettlementTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleTest, PostsWhatTheTableLacksAndDropsTheEntry) {
  const SettleCase& c = GetParam();
  if (c.rowInTable) table_.AddRow(EntryRow());
  Leave(Entry(c.stage));
  Transfer();
  ASSERT_EQ(table_.Rows().size(), c.rowsAfter);
  EXPECT_EQ(table_.Rows().back(), EntryRow());
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SettleTest,
    ::testing::Values(
        SettleCase{"moved, table without the row: posted", Stage::kMoved, false, 1},
        SettleCase{"moved, never posted, so posted beside an equal row", Stage::kMoved, true, 2},
        SettleCase{"posting, row found: it was posted", Stage::kPosting, true, 1},
        SettleCase{"posting, row missing: posted now", Stage::kPosting, false, 1},
        SettleCase{"post raised, row missing: posted now", Stage::kPostRaised, false, 1}));

TEST_F(SettlementTest, AnEntryTheTableCannotDecideIsKeptAndReported) {
  table_.AddRow(EntryRow());
  Leave(Entry(Stage::kPostingBesideIdenticalRow));
  try {
    Transfer();
    ADD_FAILURE() << "no failure reported";
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("1 sale total was not transferred"));
    EXPECT_THAT(e.what(), HasSubstr("identical row"));
  }
  EXPECT_EQ(table_.Rows().size(), 1u);
  EXPECT_EQ(Names(), std::vector<std::string>{PendingName(Entry(Stage::kMoved))});
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_THAT(boxes_.Boxes()[0].text, HasSubstr(PendingName(Entry(Stage::kMoved))));
}

TEST_F(SettlementTest, AnUnreadableEntryIsKeptAndTheOthersSettle) {
  state_.registryKey->Write("BT_junk", {platform::kRegBinary, "junk"});
  Leave(Entry(Stage::kMoved));
  EXPECT_THROW(Transfer(), Exception);
  EXPECT_EQ(table_.Rows().size(), 1u);
  EXPECT_EQ(Names(), std::vector<std::string>{"BT_junk"});
}

// Entries leave the registry only after the table is closed, the moment a
// host may first have put their rows on disk: when the close fails they stay,
// staged as posting, and the next call drops them without a second row. An
// entry whose post raised before is staged afresh as well: still marked as
// raised, its row would pass for another desk's on the next call.
TEST_F(SettlementTest, EntriesStayPostingUntilTheTableClosesAndSettleOnce) {
  for (const Stage stage : {Stage::kMoved, Stage::kPosting, Stage::kPostRaised}) {
    SCOPED_TRACE(static_cast<int>(stage));
    MemoryDataSet table(MemoryDataSet::BonusColumns());
    Leave(Entry(stage));
    table.FailClose(true);
    EXPECT_THROW(TransferBonusTable(state_, &table, kShift + 1, false), Exception);
    ASSERT_EQ(table.Rows().size(), 1u);
    ASSERT_EQ(Names(), std::vector<std::string>{PendingName(Entry(stage))});
    EXPECT_EQ(DecodePending(*state_.registryKey->Read(Names()[0]), Names()[0]).stage,
              Stage::kPosting);
    table.FailClose(false);
    TransferBonusTable(state_, &table, kShift + 1, true);
    EXPECT_EQ(table.Rows().size(), 1u);
    EXPECT_TRUE(Names().empty());
  }
}

TEST_F(SettlementTest, AnEntryWhoseRowCannotBePostedStays) {
  Leave(Entry(Stage::kPosting));
  table_.FailPostWhen([](const TableRow&) { return true; });
  EXPECT_THROW(Transfer(), Exception);
  EXPECT_TRUE(table_.Rows().empty());
  EXPECT_EQ(DecodePending(*state_.registryKey->Read(Names().at(0)), Names()[0]).stage, Stage::kPostRaised);
  table_.FailPostWhen(nullptr);
  Transfer();
  EXPECT_EQ(table_.Rows().size(), 1u);
  EXPECT_TRUE(Names().empty());
}

// Desks share the table: after a post of this desk failed, another desk
// posts an identical row of its own. Taking it for this desk's would lose a
// total, posting again might double one: the entry is kept and reported.
TEST_F(SettlementTest, AFailedPostIsNotSettledByAnotherDesksIdenticalRow) {
  Leave(Entry(Stage::kPosting));
  table_.FailPostWhen([](const TableRow&) { return true; });
  EXPECT_THROW(Transfer(), Exception);
  table_.FailPostWhen(nullptr);
  table_.AddRow(EntryRow());  // the other desk's
  try {
    Transfer();
    ADD_FAILURE() << "no failure reported";
  } catch (const Exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("its post failed and the bonus table holds an identical row"));
  }
  EXPECT_EQ(table_.Rows().size(), 1u);
  EXPECT_EQ(Names(), std::vector<std::string>{PendingName(Entry(Stage::kMoved))});
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_THAT(boxes_.Boxes()[0].text, HasSubstr(PendingName(Entry(Stage::kMoved))));
}

// A bonus table with TransferId: an entry is decided by its identity alone,
// whatever its stage and whatever identical rows other desks posted.
class IdentityTest : public SettlementTest, public ::testing::WithParamInterface<Stage> {
protected:
  static constexpr char kId[] = "0123456789abcdef0123456789abcdef";

  static PendingTransfer WithId(Stage stage) {
    PendingTransfer entry = Entry(stage);
    entry.transferId = kId;
    return entry;
  }
  static TableRow RowWithId(const std::string& id) {
    TableRow row = EntryRow();
    row["TransferId"] = TextCell(id);
    return row;
  }

  MemoryDataSet identities_{WithTransferId()};

  static std::vector<hosttest::Column> WithTransferId() {
    auto columns = MemoryDataSet::BonusColumns();
    columns.push_back({"TransferId", hosttest::FieldType::String});
    return columns;
  }
};

TEST_P(IdentityTest, TheRowWithTheIdentityMeansPosted) {
  identities_.AddRow(RowWithId(kId));
  Leave(WithId(GetParam()));
  TransferBonusTable(state_, &identities_, kShift + 1, false);
  EXPECT_EQ(identities_.Rows(), std::vector<TableRow>{RowWithId(kId)});
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_P(IdentityTest, AnIdenticalRowOfAnotherTransferIsNotItsOwn) {
  identities_.AddRow(RowWithId("ffffffffffffffffffffffffffffffff"));
  identities_.AddRow(EntryRow());  // a row of a host without identities
  Leave(WithId(GetParam()));
  TransferBonusTable(state_, &identities_, kShift + 1, false);
  ASSERT_EQ(identities_.Rows().size(), 3u);
  EXPECT_EQ(identities_.Rows().back(), RowWithId(kId));
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Stages, IdentityTest,
                         ::testing::Values(Stage::kMoved, Stage::kPosting, Stage::kPostingBesideIdenticalRow,
                                           Stage::kPostRaised));

// A final transfer gives each entry a fresh identity that its row carries; a
// close that fails leaves them pending with it, and the next call settles
// each exactly once beside identical rows of other desks.
TEST_F(IdentityTest, AFinalTransferPostsRowsWithFreshIdentities) {
  const RecordKey other{4, "a_b", "А_92", 50, "5.0%", false};
  for (const RecordKey& key : {Entry(Stage::kMoved).key, other}) {
    const std::string stem = RecordStem(key);
    state_.registryKey->Write(stem + "A", TotalValue(100));
    state_.registryKey->Write(stem + "B", TotalValue(5));
    state_.registryKey->Write(stem + "C", TotalValue(4750));
  }
  identities_.FailClose(true);
  EXPECT_THROW(TransferBonusTable(state_, &identities_, kShift, true), Exception);
  ASSERT_EQ(identities_.Rows().size(), 2u);
  std::vector<std::string> ids;
  for (const TableRow& row : identities_.Rows()) ids.push_back(row.at("TransferId").text);
  const std::regex hex128("[0-9a-f]{32}");
  for (const std::string& id : ids) EXPECT_TRUE(std::regex_match(id, hex128)) << id;
  EXPECT_NE(ids[0], ids[1]);
  ASSERT_EQ(Names().size(), 2u);
  EXPECT_EQ(DecodePending(*state_.registryKey->Read(Names()[0]), Names()[0]).transferId, ids[0]);

  identities_.FailClose(false);
  identities_.AddRow(EntryRow());  // another desk's identical row
  TransferBonusTable(state_, &identities_, kShift, true);
  EXPECT_EQ(identities_.Rows().size(), 3u);
  EXPECT_TRUE(Names().empty());
}

// Exactly one process settles an entry: one claimed by another process that
// still runs is left to it; one whose claimer has ended is settled.
TEST_F(SettlementTest, AnEntryClaimedByARunningProcessIsLeftToIt) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pause();
    _exit(0);
  }
  PendingTransfer entry = Entry(Stage::kMoved);
  entry.claimedBy = platform::ProcessById(child);
  ASSERT_TRUE(entry.claimedBy);
  Leave(entry);
  Transfer();
  EXPECT_TRUE(table_.Rows().empty());
  EXPECT_EQ(Names().size(), 1u);

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  Transfer();
  EXPECT_EQ(table_.Rows().size(), 1u);
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace velnor
