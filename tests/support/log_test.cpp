#include "support/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "temp_dir.h"
#include "velnor7/datetime.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// 6 December, 17:45:10.
const TDateTime kMoment = EncodeDate(2023, 12, 6) + EncodeTime(17, 45, 10);
const std::string kStamp = "06.12 17:45:10";

fs::path Generation(const fs::path& file, int generation) {
  return fs::path(file.native() + "." + std::to_string(generation));
}

class LogTest : public ::testing::Test {
protected:
  LogTest() : clock_(kMoment), log_(clock_) { log_.Start(dir_ / "host.exe", ".LOG"); }

  fs::path LogFile() const { return dir_ / "host.LOG"; }

  // A log file of `size` bytes whose content begins with `head`; the rest is a hole.
  void MakeLogFile(const std::string& head, uintmax_t size) const {
    WriteFileBytes(LogFile(), head);
    fs::resize_file(LogFile(), size);
  }

  TempDir dir_;
  platform::FixedClock clock_;
  Log log_;
};

TEST_F(LogTest, FileIsNamedAfterTheProgram) {
  EXPECT_EQ(log_.FileName(), LogFile());
  log_.Start("/opt/station/velnor-host", ".LOG");
  EXPECT_EQ(log_.FileName(), fs::path("/opt/station/velnor-host.LOG"));
  log_.Stop();
  EXPECT_TRUE(log_.FileName().empty());
}

TEST_F(LogTest, WritesMarkTimeTagAndTextWithCrLf) {
  log_.Write(LogLevel::kError, "Ошибка сравнения скидок: нет правил");
  clock_.Set(EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5));
  log_.Write(LogLevel::kSuccess, "second");
  EXPECT_EQ(ReadFileBytes(LogFile()),
            "\r\n"
            "# " + kStamp + " [] Ошибка сравнения скидок: нет правил\r\n"
            "+ 02.01 03:04:05 [] second\r\n");
}

TEST_F(LogTest, EachLevelHasItsMark) {
  const struct {
    LogLevel level;
    char mark;
  } cases[] = {{LogLevel::kInfo, '-'},     {LogLevel::kSuccess, '+'},
               {LogLevel::kQuestion, '?'}, {LogLevel::kWarning, '!'},
               {LogLevel::kError, '#'},    {LogLevel::kSystem, '$'},
               {LogLevel::kDebug, '^'},    {static_cast<LogLevel>(7), '*'},
               {static_cast<LogLevel>(255), '*'}};
  std::string expected = "\r\n";
  for (const auto& c : cases) {
    log_.Write(c.level, "level");
    expected += std::string(1, c.mark) + " " + kStamp + " [] level\r\n";
  }
  EXPECT_EQ(ReadFileBytes(LogFile()), expected);
}

TEST_F(LogTest, AppendsToAnExistingFile) {
  WriteFileBytes(LogFile(), "earlier run\r\n");
  log_.Write(LogLevel::kError, "now");
  EXPECT_EQ(ReadFileBytes(LogFile()), "earlier run\r\n\r\n# " + kStamp + " [] now\r\n");
}

TEST_F(LogTest, EmptyLineOnlyBeforeTheFirstEntrySinceConstruction) {
  Log fresh(clock_);
  fresh.Write(LogLevel::kError, "before start");  // no file name yet: nothing, and the empty line stays due
  EXPECT_FALSE(fs::exists(LogFile()));

  fresh.Start(dir_ / "host", ".LOG");
  fresh.Write(LogLevel::kError, "one");
  fresh.Write(LogLevel::kError, "two");
  fresh.Stop();
  fresh.Start(dir_ / "host", ".LOG");  // a new Start is not a new load
  fresh.Write(LogLevel::kError, "three");
  Log reloaded(clock_);
  reloaded.Start(dir_ / "host", ".LOG");
  reloaded.Write(LogLevel::kError, "four");

  const std::string prefix = "# " + kStamp + " [] ";
  EXPECT_EQ(ReadFileBytes(LogFile()), "\r\n" + prefix + "one\r\n" + prefix + "two\r\n" + prefix +
                                          "three\r\n\r\n" + prefix + "four\r\n");
}

struct RotationCase {
  uintmax_t size;
  bool rotated;
};

void PrintTo(const RotationCase& c, std::ostream* out) { *out << c.size << " bytes"; }

class LogRotationTest : public LogTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(LogRotationTest, RotatesOnlyAboveTheMaximumSize) {
  const RotationCase& c = GetParam();
  MakeLogFile("old log\r\n", c.size);
  log_.Write(LogLevel::kError, "entry");

  const std::string entry = "\r\n# " + kStamp + " [] entry\r\n";
  if (c.rotated) {
    EXPECT_EQ(fs::file_size(Generation(LogFile(), 0)), c.size);
    EXPECT_EQ(ReadFileBytes(LogFile()), entry);
  } else {
    EXPECT_FALSE(fs::exists(Generation(LogFile(), 0)));
    EXPECT_EQ(fs::file_size(LogFile()), c.size + entry.size());
    EXPECT_EQ(ReadFileBytes(LogFile()).substr(c.size), entry);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LogRotationTest,
                         ::testing::Values(RotationCase{Log::kMaxSize - 1, false},
                                           RotationCase{Log::kMaxSize, false},
                                           RotationCase{Log::kMaxSize + 1, true}));

TEST_F(LogTest, RotationShiftsAllElevenGenerations) {
  for (int g = 0; g < Log::kGenerations; ++g)
    WriteFileBytes(Generation(LogFile(), g), "generation " + std::to_string(g));
  MakeLogFile("old log\r\n", Log::kMaxSize + 1);

  log_.Write(LogLevel::kError, "entry");

  EXPECT_EQ(ReadFileBytes(LogFile()), "\r\n# " + kStamp + " [] entry\r\n");
  const std::string former = ReadFileBytes(Generation(LogFile(), 0));
  EXPECT_EQ(former.size(), Log::kMaxSize + 1);
  EXPECT_EQ(former.substr(0, 9), "old log\r\n");
  for (int g = 1; g < Log::kGenerations; ++g)  // the former .10 is gone
    EXPECT_EQ(ReadFileBytes(Generation(LogFile(), g)), "generation " + std::to_string(g - 1));
  EXPECT_FALSE(fs::exists(Generation(LogFile(), Log::kGenerations)));
}

TEST_F(LogTest, RotationSkipsMissingGenerations) {
  WriteFileBytes(Generation(LogFile(), 0), "generation 0");
  WriteFileBytes(Generation(LogFile(), 3), "generation 3");
  MakeLogFile("old log\r\n", Log::kMaxSize + 1);

  log_.Write(LogLevel::kError, "entry");

  EXPECT_EQ(fs::file_size(Generation(LogFile(), 0)), Log::kMaxSize + 1);
  EXPECT_EQ(ReadFileBytes(Generation(LogFile(), 1)), "generation 0");
  EXPECT_EQ(ReadFileBytes(Generation(LogFile(), 4)), "generation 3");
  for (int g : {2, 3, 5})
    EXPECT_FALSE(fs::exists(Generation(LogFile(), g))) << g;
}

// A log file that cannot be created switches logging off until the next Start.
// A parent that is a regular file stops even root, unlike directory modes.
TEST_F(LogTest, UncreatableFileSwitchesLoggingOffUntilStart) {
  const fs::path blocked = dir_ / "station";
  WriteFileBytes(blocked, "a file, not a directory");
  log_.Start(blocked / "host", ".LOG");

  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "lost"));
  EXPECT_TRUE(log_.FileName().empty());

  fs::remove(blocked);
  fs::create_directory(blocked);
  log_.Write(LogLevel::kError, "still off");
  EXPECT_FALSE(fs::exists(blocked / "host.LOG"));

  log_.Start(blocked / "host", ".LOG");
  log_.Write(LogLevel::kError, "on again");
  EXPECT_EQ(ReadFileBytes(blocked / "host.LOG"), "\r\n# " + kStamp + " [] on again\r\n");
}

TEST_F(LogTest, ReadOnlyDirectoryWritesNothing) {
  // Directory modes do not stop root; procfs directories refuse new files to everyone.
  fs::path directory = "/proc/self";
  if (geteuid() != 0) {
    directory = dir_ / "read-only";
    fs::create_directory(directory);
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
  }
  log_.Start(directory / "velnor-test-host", ".LOG");

  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "lost"));
  EXPECT_TRUE(log_.FileName().empty());
  EXPECT_FALSE(fs::exists(directory / "velnor-test-host.LOG"));
}

TEST_F(LogTest, ConcurrentWritersNeverSplitALine) {
  constexpr int kThreads = 4;
  constexpr int kEntries = 250;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < kEntries; ++i)
        log_.Write(LogLevel::kError, "writer " + std::to_string(t) + " entry " + std::to_string(i));
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::istringstream lines(ReadFileBytes(LogFile()));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "\r");
  std::set<std::string> seen;
  const std::string prefix = "# " + kStamp + " [] ";
  while (std::getline(lines, line)) {
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    ASSERT_EQ(line.back(), '\r');
    EXPECT_TRUE(seen.insert(line.substr(prefix.size(), line.size() - prefix.size() - 1)).second);
  }
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEntries; ++i)
      EXPECT_TRUE(seen.count("writer " + std::to_string(t) + " entry " + std::to_string(i)));
}

TEST(ModuleLog, StartsBesideTheHostProgram) {
  StartLog(".LOG");
  EXPECT_EQ(ModuleLog().FileName().filename(), "support_tests.LOG");
  EXPECT_EQ(ModuleLog().FileName().parent_path(), platform::HostProgramPath().parent_path());
  ModuleLog().Stop();
  EXPECT_TRUE(ModuleLog().FileName().empty());
}

}  // namespace
}  // namespace velnor
