// SPDX-License-Identifier: MIT
#include "platform/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "temp_dir.h"
#include "velnor7/exception.h"

namespace velnor::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::HasSubstr;
using velnor::testing::ReadFileBytes;
using velnor::testing::TempDir;
using velnor::testing::WriteFileBytes;

constexpr const char* kAzsKey = "SOFTWARE\\Kestrelsoft\\AZS";

// A sale total as the records keep it: 8 bytes, little-endian IEEE 754.
RegistryValue Total(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(bits >> (8 * i));
  return {kRegBinary, bytes};
}

double TotalOf(const RegistryValue& value) {
  EXPECT_EQ(value.type, kRegBinary);
  EXPECT_EQ(value.data.size(), 8u);
  uint64_t bits = 0;
  for (int i = 0; i < 8 && i < static_cast<int>(value.data.size()); ++i) {
    bits |= uint64_t{static_cast<unsigned char>(value.data[i])} << (8 * i);
  }
  return std::bit_cast<double>(bits);
}

// --- Semantics shared by the SQLite store and the memory double -------------

struct StoreKind {
  const char* name;
  std::unique_ptr<RegistryStore> (*open)(const TempDir& dir);
};

void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class RegistrySemantics : public ::testing::TestWithParam<StoreKind> {
protected:
  TempDir dir_;
  std::unique_ptr<RegistryStore> store_ = GetParam().open(dir_);
  std::unique_ptr<RegistryKey> key_ = store_->OpenKey(kAzsKey);
};

TEST_P(RegistrySemantics, ValuesComeBackByteForByteWithTheirType) {
  const std::vector<std::pair<std::string, RegistryValue>> cases = {
      {"BS_4_Alfa_A92_100_5.0%_False_A", Total(485.25)},
      {"raw bytes", {kRegBinary, std::string("\0\xFF\x80\x98 A\0", 7)}},
      {"empty", {kRegBinary, ""}},
      {"Текст", {kRegSz, std::string("Дизель\0", 7)}},
      {"dword", {kRegDword, std::string("\x04\x00\x00\x00", 4)}},
      {"", {kRegBinary, "default value"}},
  };
  for (const auto& [name, value] : cases) key_->Write(name, value);
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(key_->Read(name), value);
  }
  EXPECT_EQ(key_->Read("BS_4_Alfa_A92_100_5.0%_False_B"), std::nullopt);
}

TEST_P(RegistrySemantics, ValueNamesIgnoreLatinAndCyrillicCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"BS_4_Alfa_A92_100_5.0%_False_A", "bs_4_ALFA_a92_100_5.0%_false_a"},
      {"BS_8_ООО Бета_ДТ_0_3.0%_True_C", "bs_8_ооо бЕТА_дт_0_3.0%_true_c"},
      {"Ёлка", "ёЛКА"},
      {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
  };
  for (const auto& [written, other] : cases) {
    SCOPED_TRACE(written);
    key_->Write(written, Total(1));
    EXPECT_EQ(key_->Read(other), Total(1));
    key_->Write(other, Total(2));
    EXPECT_EQ(key_->Read(written), Total(2));
    EXPECT_THAT(key_->ValueNames(), ElementsAre(written)) << "first spelling kept, one value";
    EXPECT_TRUE(key_->Delete(other));
    EXPECT_THAT(key_->ValueNames(), ElementsAre());
  }
}

TEST_P(RegistrySemantics, NamesThatDifferOnlyInNonLetterBytesStayApart) {
  key_->Write("Е", Total(1));
  key_->Write("Ё", Total(2));
  key_->Write("A_1", Total(3));
  key_->Write("A 1", Total(4));
  EXPECT_THAT(key_->ValueNames(), ElementsAre("Е", "Ё", "A_1", "A 1"));
  EXPECT_EQ(key_->Read("ё"), Total(2));
  EXPECT_EQ(key_->Read("A 1"), Total(4));
}

TEST_P(RegistrySemantics, ValueNamesKeepCreationOrderAndAReplacedValueItsPlace) {
  key_->Write("Zeta", Total(1));
  key_->Write("Alpha", Total(2));
  key_->Write("Мю", Total(3));
  key_->Write("ALPHA", Total(20));
  EXPECT_THAT(key_->ValueNames(), ElementsAre("Zeta", "Alpha", "Мю"));
  EXPECT_EQ(key_->Read("alpha"), Total(20));

  EXPECT_TRUE(key_->Delete("zeta"));
  key_->Write("ZETA", Total(5));
  EXPECT_THAT(key_->ValueNames(), ElementsAre("Alpha", "Мю", "ZETA"))
      << "a value written again after its deletion is a new value";
}

TEST_P(RegistrySemantics, ReadAllGivesEveryValueWithItsTypeInCreationOrder) {
  key_->Write("Zeta", Total(1));
  key_->Write("Текст", RegistryValue{kRegSz, "АЗС"});
  key_->Write("Alpha", Total(2));
  key_->Write("ZETA", Total(10));
  EXPECT_TRUE(key_->Delete("alpha"));
  EXPECT_THAT(key_->ReadAll(), ElementsAre(Pair("Zeta", Total(10)), Pair("Текст", RegistryValue{kRegSz, "АЗС"})));
  key_->Update([](RegistryValues& values) {
    values.Write("New", RegistryValue{kRegBinary, ""});
    EXPECT_THAT(values.ReadAll(), ElementsAre(Pair("Zeta", Total(10)), Pair("Текст", RegistryValue{kRegSz, "АЗС"}),
                                              Pair("New", RegistryValue{kRegBinary, ""})));
  });
}

TEST_P(RegistrySemantics, DeleteTellsWhetherTheValueExisted) {
  EXPECT_FALSE(key_->Delete("BS_0_A92_0__False_A"));
  key_->Write("BS_0_A92_0__False_A", Total(10));
  key_->Write("BS_0_A92_0__False_B", Total(0));
  EXPECT_TRUE(key_->Delete("BS_0_A92_0__False_A"));
  EXPECT_FALSE(key_->Delete("BS_0_A92_0__False_A"));
  EXPECT_EQ(key_->Read("BS_0_A92_0__False_A"), std::nullopt);
  EXPECT_THAT(key_->ValueNames(), ElementsAre("BS_0_A92_0__False_B"));
}

TEST_P(RegistrySemantics, WriteBatchStoresEveryValueAndReplacesInPlace) {
  key_->Write("BS_4_A92_0__False_B", Total(7));
  key_->WriteBatch({{"BS_4_A92_0__False_A", Total(10)},
                    {"bs_4_a92_0__false_b", Total(0.3)},
                    {"BS_4_A92_0__False_C", Total(485)}});
  EXPECT_THAT(key_->ValueNames(),
              ElementsAre("BS_4_A92_0__False_B", "BS_4_A92_0__False_A", "BS_4_A92_0__False_C"));
  EXPECT_EQ(TotalOf(*key_->Read("BS_4_A92_0__False_A")), 10);
  EXPECT_EQ(TotalOf(*key_->Read("BS_4_A92_0__False_B")), 0.3);
  EXPECT_EQ(TotalOf(*key_->Read("BS_4_A92_0__False_C")), 485);

  key_->WriteBatch({{"Twice", Total(1)}, {"TWICE", Total(2)}});
  EXPECT_EQ(key_->Read("twice"), Total(2)) << "the later write of a batch wins";
  EXPECT_EQ(key_->ValueNames().back(), "Twice");
  key_->WriteBatch({});
  EXPECT_EQ(key_->ValueNames().size(), 4u);
}

TEST_P(RegistrySemantics, DeleteBatchRemovesEveryNamedValue) {
  key_->WriteBatch({{"R_A", Total(1)}, {"R_B", Total(2)}, {"R_C", Total(3)}, {"Other", Total(4)}});
  key_->DeleteBatch({"r_a", "R_B", "R_C", "Missing"});  // case-insensitive; a missing one is fine
  EXPECT_THAT(key_->ValueNames(), ElementsAre("Other"));
  key_->DeleteBatch({});
  EXPECT_THAT(key_->ValueNames(), ElementsAre("Other"));
}

TEST_P(RegistrySemantics, AnUpdateThatRaisesLeavesNothingBehind) {
  key_->Write("Kept", Total(1));
  EXPECT_THROW(key_->Update([](RegistryValues& values) {
    values.Write("Kept", Total(2));
    values.Write("Added", Total(3));
    EXPECT_EQ(values.Read("kept"), Total(2)) << "a change sees its own writes";
    values.Delete("Kept");
    throw Exception("stop");
  }),
               Exception);
  EXPECT_THAT(key_->ValueNames(), ElementsAre("Kept"));
  EXPECT_EQ(key_->Read("Kept"), Total(1));
}

TEST_P(RegistrySemantics, KeyPathsIgnoreCaseAndKeysKeepTheirOwnValues) {
  key_->Write("Shared", Total(1));
  auto same = store_->OpenKey("software\\KESTRELSOFT\\azs");
  EXPECT_EQ(same->Read("shared"), Total(1));
  same->Write("Second", Total(2));
  EXPECT_THAT(key_->ValueNames(), ElementsAre("Shared", "Second"));

  auto other = store_->OpenKey("SOFTWARE\\Kestrelsoft\\АЗС");
  EXPECT_THAT(other->ValueNames(), ElementsAre());
  other->Write("Shared", Total(3));
  EXPECT_EQ(store_->OpenKey("software\\kestrelsoft\\азс")->Read("SHARED"), Total(3));
  EXPECT_EQ(key_->Read("Shared"), Total(1));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, RegistrySemantics,
    ::testing::Values(
        StoreKind{"Sqlite", [](const TempDir& dir) { return OpenSqliteRegistry(dir / "registry.db"); }},
        StoreKind{"Memory", [](const TempDir&) { return NewMemoryRegistry(); }}),
    [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// --- The SQLite file ---------------------------------------------------------

TEST(SqliteRegistry, ValuesOrderAndSpellingSurviveReopening) {
  TempDir dir;
  const std::filesystem::path file = dir / "registry.db";
  {
    auto key = OpenSqliteRegistry(file)->OpenKey(kAzsKey);
    key->Write("BS_8_Гамма_ДТ_0_3.0%_False_A", Total(12.5));
    key->Write("Raw", {kRegBinary, std::string("\0\xFF", 2)});
    key->Write("Text", {kRegSz, "АЗС"});
  }
  auto store = OpenSqliteRegistry(file);
  auto key = store->OpenKey("Software\\KestrelSoft\\Azs");
  EXPECT_THAT(key->ValueNames(), ElementsAre("BS_8_Гамма_ДТ_0_3.0%_False_A", "Raw", "Text"));
  EXPECT_EQ(key->Read("bs_8_гамма_дт_0_3.0%_false_a"), Total(12.5));
  EXPECT_EQ(key->Read("RAW"), (RegistryValue{kRegBinary, std::string("\0\xFF", 2)}));
  EXPECT_EQ(key->Read("text"), (RegistryValue{kRegSz, "АЗС"}));
  key->Write("RAW", Total(1));
  EXPECT_THAT(key->ValueNames(), ElementsAre("BS_8_Гамма_ДТ_0_3.0%_False_A", "Raw", "Text"));
}

TEST(SqliteRegistry, TwoStoresOnOneFileSeeEachOthersCommits) {
  TempDir dir;
  auto host = OpenSqliteRegistry(dir / "registry.db");
  auto tool = OpenSqliteRegistry(dir / "registry.db");
  auto hostKey = host->OpenKey(kAzsKey);
  auto toolKey = tool->OpenKey(kAzsKey);
  hostKey->WriteBatch({{"S_A", Total(1)}, {"S_B", Total(2)}, {"S_C", Total(3)}});
  EXPECT_THAT(toolKey->ValueNames(), ElementsAre("S_A", "S_B", "S_C"));
  EXPECT_TRUE(toolKey->Delete("s_b"));
  toolKey->Write("T", Total(4));
  EXPECT_THAT(hostKey->ValueNames(), ElementsAre("S_A", "S_C", "T"));
  // A read that found its value holds no snapshot into the next one.
  EXPECT_EQ(hostKey->Read("S_A"), Total(1));
  toolKey->Write("S_A", Total(5));
  EXPECT_EQ(hostKey->Read("S_A"), Total(5));
  hostKey->Update([](RegistryValues& values) { values.Write("S_C", Total(6)); });
  EXPECT_EQ(toolKey->Read("S_C"), Total(6));
}

TEST(SqliteRegistry, FileIsKeptInWriteAheadLogMode) {
  TempDir dir;
  OpenSqliteRegistry(dir / "registry.db")->OpenKey(kAzsKey)->Write("V", Total(1));
  std::string header = ReadFileBytes(dir / "registry.db");
  ASSERT_GE(header.size(), 20u);
  EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(header[18], 2) << "write version 2 is WAL";
  EXPECT_EQ(header[19], 2) << "read version 2 is WAL";
}

TEST(SqliteRegistry, AFileThatCannotServeRaisesNamingTheFileAndTheCause) {
  TempDir dir;
  WriteFileBytes(dir / "plain", "not a directory");
  WriteFileBytes(dir / "text.db", std::string(4096, 'x'));
  const struct {
    std::filesystem::path file;
    const char* cause;
  } cases[] = {
      {dir / "plain" / "registry.db", "unable to open database file"},
      {dir / "missing-dir" / "registry.db", "unable to open database file"},
      {dir / "text.db", "file is not a database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    try {
      OpenSqliteRegistry(c.file)->OpenKey(kAzsKey);
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      EXPECT_THAT(e.what(), HasSubstr("Registry store \"" + c.file.string() + "\""));
      EXPECT_THAT(e.what(), HasSubstr(c.cause));
    }
  }
  EXPECT_EQ(ReadFileBytes(dir / "text.db"), std::string(4096, 'x'));
}

// Processes that read, add and write one value at once lose no addition:
// each Update holds the write lock from its read to its commit.
TEST(SqliteRegistry, ConcurrentReadAddWritesLoseNothing) {
  TempDir dir;
  const std::filesystem::path file = dir / "registry.db";
  OpenSqliteRegistry(file)->OpenKey(kAzsKey)->Write("Count", Total(0));
  constexpr int kProcesses = 3;
  constexpr int kAdds = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        auto key = OpenSqliteRegistry(file)->OpenKey(kAzsKey);
        for (int i = 0; i < kAdds; ++i) {
          key->Update([](RegistryValues& values) {
            values.Write("Count", Total(TotalOf(*values.Read("Count")) + 1));
          });
        }
      } catch (...) {
        status = 3;
      }
      _exit(status);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_EQ(TotalOf(*OpenSqliteRegistry(file)->OpenKey(kAzsKey)->Read("Count")),
            kProcesses * kAdds);
}

// --- Crash safety --------------------------------------------------------------
//
// A child process records sales, one batch of three totals each, until it is
// killed with SIGKILL at a random moment. Each round adds its own names, so the
// file collects the outcome of every kill.

std::string SaleName(int round, int sale, char suffix) {
  return "BS_" + std::to_string(round) + "_" + std::to_string(sale) + "_" + suffix;
}

std::vector<std::pair<std::string, RegistryValue>> SaleBatch(int round, int sale) {
  return {{SaleName(round, sale, 'A'), Total(sale)},
          {SaleName(round, sale, 'B'), Total(sale * 0.25)},
          {SaleName(round, sale, 'C'), Total(sale * 48.5)}};
}

[[noreturn]] void RecordSalesUntilKilled(const std::filesystem::path& file, int round, int readyFd) {
  try {
    auto key = OpenSqliteRegistry(file)->OpenKey(kAzsKey);
    for (int sale = 1;; ++sale) {
      key->WriteBatch(SaleBatch(round, sale));
      if (sale == 1 && write(readyFd, "!", 1) != 1) _exit(4);
    }
  } catch (...) {
  }
  _exit(3);
}

// Checks that every sale in the key is whole and that each round's sales run
// 1..n without a gap; returns n per round.
std::map<int, int> CheckSales(RegistryKey& key) {
  std::map<std::pair<int, int>, std::string> suffixes;
  for (const std::string& name : key.ValueNames()) {
    int round = 0, sale = 0;
    char suffix = 0;
    if (sscanf(name.c_str(), "BS_%d_%d_%c", &round, &sale, &suffix) != 3) {
      ADD_FAILURE() << "unexpected value " << name;
      continue;
    }
    suffixes[{round, sale}] += suffix;
  }
  std::map<int, int> sales;
  for (const auto& [id, found] : suffixes) {
    const auto [round, sale] = id;
    EXPECT_EQ(found, "ABC") << "round " << round << " sale " << sale << " is torn";
    for (const auto& [name, value] : SaleBatch(round, sale)) {
      EXPECT_EQ(key.Read(name), value) << name;
    }
    EXPECT_EQ(sale, ++sales[round]) << "round " << round << " lost a sale before " << sale;
  }
  return sales;
}

// The writer process of one round; killed and reaped however the round ends.
class Writer {
public:
  explicit Writer(pid_t pid) : pid_(pid) {}
  ~Writer() {
    if (pid_ > 0) Kill();
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Returns the wait status.
  int Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

private:
  pid_t pid_;
};

TEST(SqliteRegistry, AKilledWriterLeavesEachBatchWholeOrAbsent) {
  TempDir dir;
  const std::filesystem::path file = dir / "registry.db";
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> killAfterUs(0, 30000);
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      RecordSalesUntilKilled(file, round, ready[1]);
    }
    Writer writer(pid);
    close(ready[1]);
    char byte = 0;
    bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (started) {
      // A second process opens the file and reads while the writer is busy.
      CheckSales(*OpenSqliteRegistry(file)->OpenKey(kAzsKey));
      std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
    }
    int status = writer.Kill();
    ASSERT_TRUE(started) << "the writer stopped before its first sale, status " << status;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    std::map<int, int> sales = CheckSales(*OpenSqliteRegistry(file)->OpenKey(kAzsKey));
    EXPECT_EQ(sales.size(), static_cast<size_t>(round + 1));
    EXPECT_GE(sales[round], 1);
  }
}

}  // namespace
}  // namespace velnor::platform
