// SPDX-License-Identifier: MIT
#include "support/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/stderr_capture.h"
#include "platform/paths.h"
#include "environment.h"
#include "temp_dir.h"
#include "velnor7/datetime.h"

namespace velnor {

// Found by argument-dependent lookup, so in LogPlace's own namespace.
void PrintTo(const LogPlace& place, std::ostream* out) {
  *out << place.file << " (" << place.origin << (place.createDirectories ? ", created" : "") << ")";
}

namespace {

namespace fs = std::filesystem;
using hosttest::StderrCapture;
using ::testing::HasSubstr;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// 6 December, 17:45:10.
const TDateTime kMoment = EncodeDate(2023, 12, 6) + EncodeTime(17, 45, 10);
// kMoment formatted as day.month hour:minute:second, with no year. Every entry written while the
// fixture's clock is unchanged carries this stamp.
const std::string kStamp = "06.12 17:45:10";

fs::path Generation(const fs::path& file, int generation) {
  return fs::path(file.native() + "." + std::to_string(generation));
}

// What stderr hears when the log goes off.
const std::string kOff = "Velnor7: the log is off, its entries are lost: ";

using velnor::testing::Environment;

// The log is constructed from clock_ and the constructor body uses dir_. Both therefore must stay
// declared before log_, because members are built in declaration order.
class LogTest : public ::testing::Test {
protected:
  // Starting from host.exe with ".LOG" replaces the extension, so the file is host.LOG inside the
  // temporary directory.
  LogTest() : clock_(kMoment), log_(clock_) { log_.Start(dir_ / "host.exe", ".LOG"); }

  fs::path LogFile() const { return dir_ / "host.LOG"; }

  // A log file of `size` bytes whose content begins with `head`; the rest is a hole.
  void MakeLogFile(const std::string& head, uintmax_t size) const {
    // resize_file grows the file to size with a zero-filled tail, or cuts it short if head is
    // longer. This makes a file just over kMaxSize cheap to create.
    WriteFileBytes(LogFile(), head);
    fs::resize_file(LogFile(), size);
  }

  TempDir dir_;
  platform::FixedClock clock_;
  Log log_;
};

// A path without an extension simply gets ".LOG" appended. Stop clears the name.
TEST_F(LogTest, FileIsNamedAfterTheProgram) {
  EXPECT_EQ(log_.FileName(), LogFile());
  log_.Start("/opt/station/velnor-host", ".LOG");
  EXPECT_EQ(log_.FileName(), fs::path("/opt/station/velnor-host.LOG"));
  log_.Stop();
  EXPECT_TRUE(log_.FileName().empty());
}

// The first entry is preceded by one empty CRLF line. Each entry is mark, space, stamp, " [] ",
// text and CRLF. The clock is read on every write, so moving it changes the next stamp.
TEST_F(LogTest, WritesMarkTimeTagAndTextWithCrLf) {
  log_.Write(LogLevel::kError, "Ошибка сравнения скидок: нет правил");
  clock_.Set(EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5));
  log_.Write(LogLevel::kSuccess, "second");
  EXPECT_EQ(ReadFileBytes(LogFile()),
            "\r\n"
            "# " + kStamp + " [] Ошибка сравнения скидок: нет правил\r\n"
            "+ 02.01 03:04:05 [] second\r\n");
}

// Values outside the named levels, for example 7 and 255, all fall back to the '*' mark.
TEST_F(LogTest, EachLevelHasItsMark) {
  const struct {
    LogLevel level;
    char mark;
  } cases[] = {{LogLevel::kInfo, '-'},     {LogLevel::kSuccess, '+'},
               {LogLevel::kQuestion, '?'}, {LogLevel::kWarning, '!'},
               {LogLevel::kError, '#'},    {LogLevel::kSystem, '$'},
               {LogLevel::kDebug, '^'},    {static_cast<LogLevel>(7), '*'},
               {static_cast<LogLevel>(255), '*'}};
  // Only one leading empty line is expected for the whole run, not one per entry.
  std::string expected = "\r\n";
  for (const auto& c : cases) {
    log_.Write(c.level, "level");
    expected += std::string(1, c.mark) + " " + kStamp + " [] level\r\n";
  }
  EXPECT_EQ(ReadFileBytes(LogFile()), expected);
}

// Existing contents are kept, and the empty line goes after them.
TEST_F(LogTest, AppendsToAnExistingFile) {
  WriteFileBytes(LogFile(), "earlier run\r\n");
  log_.Write(LogLevel::kError, "now");
  EXPECT_EQ(ReadFileBytes(LogFile()), "earlier run\r\n\r\n# " + kStamp + " [] now\r\n");
}

// The empty line is due once per Log object and survives Stop and Start. A write before any Start
// neither creates a file nor uses up the empty line.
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
  // A second Log on the same file is a new construction, so it writes its own empty line before
  // "four".
  Log reloaded(clock_);
  reloaded.Start(dir_ / "host", ".LOG");
  reloaded.Write(LogLevel::kError, "four");

  const std::string prefix = "# " + kStamp + " [] ";
  EXPECT_EQ(ReadFileBytes(LogFile()), "\r\n" + prefix + "one\r\n" + prefix + "two\r\n" + prefix +
                                          "three\r\n\r\n" + prefix + "four\r\n");
}

// The file's size before the write, and whether that write must rotate it.
struct RotationCase {
  uintmax_t size;
  bool rotated;
};

void PrintTo(const RotationCase& c, std::ostream* out) { *out << c.size << " bytes"; }

class LogRotationTest : public LogTest, public ::testing::WithParamInterface<RotationCase> {};

// Rotation happens before the entry is written, so a rotated entry starts the new file alone. At
// exactly kMaxSize the file is not rotated: only a size strictly above the maximum triggers
// rotation.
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
    // Without rotation the entry is appended after the zero-filled tail, so the size grows by
    // exactly the entry's length.
    EXPECT_EQ(fs::file_size(LogFile()), c.size + entry.size());
    EXPECT_EQ(ReadFileBytes(LogFile()).substr(c.size), entry);
  }
}

// The three cases sit just below, at and just above the maximum size.
INSTANTIATE_TEST_SUITE_P(Sizes, LogRotationTest,
                         ::testing::Values(RotationCase{Log::kMaxSize - 1, false},
                                           RotationCase{Log::kMaxSize, false},
                                           RotationCase{Log::kMaxSize + 1, true}));

// With every generation from .0 to .(kGenerations-1) present, each moves up by one. The highest
// one is dropped rather than becoming .kGenerations.
TEST_F(LogTest, RotationShiftsAllElevenGenerations) {
  for (int g = 0; g < Log::kGenerations; ++g)
    WriteFileBytes(Generation(LogFile(), g), "generation " + std::to_string(g));
  MakeLogFile("old log\r\n", Log::kMaxSize + 1);

  log_.Write(LogLevel::kError, "entry");

  EXPECT_EQ(ReadFileBytes(LogFile()), "\r\n# " + kStamp + " [] entry\r\n");
  const std::string former = ReadFileBytes(Generation(LogFile(), 0));
  // The former main file becomes .0 whole, including its zero-filled tail.
  EXPECT_EQ(former.size(), Log::kMaxSize + 1);
  EXPECT_EQ(former.substr(0, 9), "old log\r\n");
  for (int g = 1; g < Log::kGenerations; ++g)  // the former .10 is gone
    EXPECT_EQ(ReadFileBytes(Generation(LogFile(), g)), "generation " + std::to_string(g - 1));
  EXPECT_FALSE(fs::exists(Generation(LogFile(), Log::kGenerations)));
}

// Only existing generations move, each by exactly one. A gap stays a gap: .3 becomes .4, and .2 is
// not filled in.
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
  // A regular file where a directory is expected makes every path below it fail with "Not a
  // directory".
  const fs::path blocked = dir_ / "station";
  WriteFileBytes(blocked, "a file, not a directory");
  log_.Start(blocked / "host", ".LOG");

  {
    // The capture is scoped to the failing write alone, so its text shows only that write's
    // message.
    const StderrCapture stderr_;
    EXPECT_NO_THROW(log_.Write(LogLevel::kError, "lost"));
    EXPECT_EQ(stderr_.Text(), kOff + "no log file can be written, tried " + blocked.native() +
                                  "/host.LOG (beside the program): Not a directory. Set VELNOR_LOG "
                                  "to a file that can be written\n");
  }
  // The failure clears FileName, which is how the log records that it is off.
  EXPECT_TRUE(log_.FileName().empty());

  // Even once the directory exists, writes stay off; the log does not retry on its own.
  fs::remove(blocked);
  fs::create_directory(blocked);
  log_.Write(LogLevel::kError, "still off");
  EXPECT_FALSE(fs::exists(blocked / "host.LOG"));

  // The lost writes did not use up the empty line, so the file still begins with "\r\n".
  log_.Start(blocked / "host", ".LOG");
  log_.Write(LogLevel::kError, "on again");
  EXPECT_EQ(ReadFileBytes(blocked / "host.LOG"), "\r\n# " + kStamp + " [] on again\r\n");
}

TEST_F(LogTest, ReadOnlyDirectoryWritesNothing) {
  // Directory modes do not stop root; procfs directories refuse new files to everyone.
  fs::path directory = "/proc/self";
  // Permission bits do not stop root, so as root the test uses /proc/self instead.
  if (geteuid() != 0) {
    directory = dir_ / "read-only";
    fs::create_directory(directory);
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec);
  }
  log_.Start(directory / "velnor-test-host", ".LOG");

  const StderrCapture stderr_;
  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "lost"));
  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "lost again"));
  // The message appears once even though two writes failed, because the first failure already
  // switched the log off.
  EXPECT_EQ(stderr_.Count(kOff), 1);
  EXPECT_THAT(stderr_.Text(), HasSubstr((directory / "velnor-test-host.LOG").native()));
  EXPECT_TRUE(log_.FileName().empty());
  EXPECT_FALSE(fs::exists(directory / "velnor-test-host.LOG"));
}

// Four threads of 250 entries give 1000 lines. Each must arrive whole and exactly once.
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

  // getline splits on '\n' and leaves the '\r' at each line's end. The first line is therefore a
  // lone "\r", from the leading empty line.
  std::istringstream lines(ReadFileBytes(LogFile()));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "\r");
  std::set<std::string> seen;
  const std::string prefix = "# " + kStamp + " [] ";
  while (std::getline(lines, line)) {
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    ASSERT_EQ(line.back(), '\r');
    // insert reports false for a duplicate, so a repeated line fails here. The loop below then
    // checks that no entry is missing.
    EXPECT_TRUE(seen.insert(line.substr(prefix.size(), line.size() - prefix.size() - 1)).second);
  }
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEntries; ++i)
      EXPECT_TRUE(seen.count("writer " + std::to_string(t) + " entry " + std::to_string(i)));
}

// Where the module's log may go: the environment's say, in the order tried.

struct PlacesCase {
  const char* name;
  const char* velnorLog;     // nullptr: unset
  const char* xdgStateHome;  // nullptr: unset
  const char* program;
  // Places in the order LogPlaces must return them.
  std::vector<LogPlace> expected;
};

void PrintTo(const PlacesCase& c, std::ostream* out) { *out << c.name; }

class LogPlacesTest : public ::testing::TestWithParam<PlacesCase> {};

// HOME is fixed, so the home-based fallback is always /home/operator/.local/state when
// XDG_STATE_HOME is not used.
TEST_P(LogPlacesTest, FromTheEnvironment) {
  const PlacesCase& c = GetParam();
  Environment environment;
  environment.Set("VELNOR_LOG", c.velnorLog)
      .Set("XDG_STATE_HOME", c.xdgStateHome)
      .Set("HOME", "/home/operator");
  // LogPlace comparison covers the file, the origin text and whether directories are to be
  // created.
  EXPECT_EQ(LogPlaces(c.program, ".LOG"), c.expected);
}

// Only the XDG and home places pass true for creating directories. The place beside the program
// and /var/log/velnor7 leave it at its default.
const LogPlace kBeside{"/opt/station/velnor-host.LOG", "beside the program"};
const LogPlace kXdg{"/var/state/velnor7/velnor-host.LOG", "XDG_STATE_HOME", true};
const LogPlace kHome{"/home/operator/.local/state/velnor7/velnor-host.LOG", "~/.local/state", true};
const LogPlace kVarLog{"/var/log/velnor7/velnor-host.LOG", "/var/log/velnor7"};

// A non-empty VELNOR_LOG is the only place listed. An empty or relative XDG_STATE_HOME falls back
// to HOME. A bare program name gives no place beside it. /usr/bin, /usr/local/bin and /bin, even
// unnormalised, are replaced by /var/log/velnor7, while other directories under /usr keep the log
// beside the program.
INSTANTIATE_TEST_SUITE_P(
    Environments, LogPlacesTest,
    ::testing::Values(
        PlacesCase{"BesideThenXdgStateHome", nullptr, "/var/state", "/opt/station/velnor-host",
                   {kBeside, kXdg}},
        PlacesCase{"XdgStateHomeUnset", nullptr, nullptr, "/opt/station/velnor-host",
                   {kBeside, kHome}},
        PlacesCase{"XdgStateHomeEmpty", nullptr, "", "/opt/station/velnor-host", {kBeside, kHome}},
        PlacesCase{"XdgStateHomeRelativeIsIgnored", nullptr, "var/state",
                   "/opt/station/velnor-host", {kBeside, kHome}},
        PlacesCase{"ExtensionReplaced", nullptr, "/var/state", "/opt/station/host.exe",
                   {{"/opt/station/host.LOG", "beside the program"},
                    {"/var/state/velnor7/host.LOG", "XDG_STATE_HOME", true}}},
        PlacesCase{"VelnorLogAlone", "/srv/desk/desk.LOG", "/var/state", "/opt/station/velnor-host",
                   {{"/srv/desk/desk.LOG", "VELNOR_LOG"}}},
        PlacesCase{"VelnorLogEmptyIsIgnored", "", "/var/state", "/opt/station/velnor-host",
                   {kBeside, kXdg}},
        PlacesCase{"ProgramNameAloneHasNothingBesideIt", nullptr, "/var/state", "velnor-host",
                   {kXdg}},
        // A program in a system directory logs in /var/log/velnor7, else as
        // any user does.
        PlacesCase{"UsrBinLogsInVarLog", nullptr, "/var/state", "/usr/bin/velnor-host", {kVarLog, kXdg}},
        PlacesCase{"UsrLocalBinLogsInVarLog", nullptr, nullptr, "/usr/local/bin/velnor-host",
                   {kVarLog, kHome}},
        PlacesCase{"BinLogsInVarLog", nullptr, "/var/state", "/bin/velnor-host", {kVarLog, kXdg}},
        PlacesCase{"UnnormalisedUsrBinLogsInVarLog", nullptr, "/var/state", "/usr//bin/./velnor-host",
                   {kVarLog, kXdg}},
        PlacesCase{"OtherDirectoriesUnderUsrKeepTheLogBeside", nullptr, "/var/state",
                   "/usr/lib/station/velnor-host",
                   {{"/usr/lib/station/velnor-host.LOG", "beside the program"}, kXdg}},
        PlacesCase{"VelnorLogStillWinsInUsrBin", "/srv/desk/desk.LOG", "/var/state", "/usr/bin/velnor-host",
                   {{"/srv/desk/desk.LOG", "VELNOR_LOG"}}}),
    [](const ::testing::TestParamInfo<PlacesCase>& info) { return std::string(info.param.name); });

// A relative VELNOR_LOG is resolved against the current directory at the time LogPlaces is called.
TEST(LogPlaces, RelativeVelnorLogIsTakenFromTheCurrentDirectory) {
  Environment environment;
  environment.Set("VELNOR_LOG", "logs/desk.LOG");
  EXPECT_EQ(LogPlaces("/opt/station/velnor-host", ".LOG"),
            std::vector<LogPlace>({{fs::current_path() / "logs/desk.LOG", "VELNOR_LOG"}}));
}

// With HOME unset, the home directory comes from the password database entry for the real user id.
TEST(LogPlaces, WithoutHomeThePasswordDatabaseNamesIt) {
  const passwd* entry = getpwuid(getuid());
  // The expected path needs a non-empty home in the database, so the test stops without one.
  ASSERT_TRUE(entry && entry->pw_dir && *entry->pw_dir) << "the test user has no home in the password database";
  Environment environment;
  environment.Set("VELNOR_LOG", nullptr).Set("XDG_STATE_HOME", nullptr).Set("HOME", nullptr);
  EXPECT_EQ(LogPlaces("/opt/station/velnor-host", ".LOG"),
            std::vector<LogPlace>(
                {kBeside,
                 {fs::path(entry->pw_dir) / ".local/state/velnor7/velnor-host.LOG", "~/.local/state",
                  true}}));
}

// The module's log on real files: the host program in dir_/bin (a place that
// may be made unwritable), HOME and XDG_STATE_HOME inside dir_.
class LogPlaceChoiceTest : public LogTest {
protected:
  LogPlaceChoiceTest() {
    fs::create_directory(dir_ / "bin");
    // HOME and XDG_STATE_HOME point inside dir_, so any fallback file or directory the log creates
    // stays in the temporary tree.
    environment_.Set("VELNOR_LOG", nullptr)
        .Set("HOME", dir_ / "home")
        .Set("XDG_STATE_HOME", dir_ / "state");
  }

  // Started as StartLog starts the module's log, for `program`.
  void StartFor(const fs::path& program) { log_.Start(LogPlaces(program, ".LOG")); }

  // Builds one line exactly as Log writes it at kMoment, including the CRLF.
  static std::string Entry(char mark, const std::string& text) {
    return std::string(1, mark) + " " + kStamp + " [] " + text + "\r\n";
  }
  // The info-level line a log started from places writes with its first entry after each Start,
  // naming the chosen file.
  static std::string Named(const fs::path& file) { return Entry('-', "Log file: " + file.native()); }

  fs::path Program() const { return dir_ / "bin" / "velnor-host"; }
  // The fallback under XDG_STATE_HOME used when the program's directory refuses the file.
  fs::path Fallback() const { return dir_ / "state" / "velnor7" / "velnor-host.LOG"; }

  // A path that nobody, root included, can create: its parent is a regular file.
  fs::path Blocked(const std::string& name) const {
    // Each call rewrites plain-file, so calling Blocked again for another name is harmless.
    WriteFileBytes(dir_ / "plain-file", "a file, not a directory");
    return dir_ / "plain-file" / name;
  }

  Environment environment_;
};

TEST_F(LogPlaceChoiceTest, BesideTheProgramWhenItsFileCanBeWritten) {
  StartFor(Program());
  EXPECT_EQ(log_.FileName(), dir_ / "bin" / "velnor-host.LOG");
  log_.Write(LogLevel::kError, "entry");

  const fs::path beside = dir_ / "bin" / "velnor-host.LOG";
  EXPECT_EQ(ReadFileBytes(beside), "\r\n" + Named(beside) + Entry('#', "entry"));
  EXPECT_EQ(log_.FileName(), beside);
  // Fallback directories are created only when needed, so a writable place beside the program
  // leaves state absent.
  EXPECT_FALSE(fs::exists(dir_ / "state"));
}

TEST_F(LogPlaceChoiceTest, AnExistingFileBesideTheProgramIsAppendedTo) {
  const fs::path beside = dir_ / "bin" / "velnor-host.LOG";
  WriteFileBytes(beside, "earlier run\r\n");
  StartFor(Program());
  log_.Write(LogLevel::kError, "entry");
  EXPECT_EQ(ReadFileBytes(beside), "earlier run\r\n\r\n" + Named(beside) + Entry('#', "entry"));
}

// The program's directory refuses the file: procfs refuses everyone, root
// too; a parent that is a regular file as well.
struct UnwritableProgramCase {
  const char* name;
  // true: the program sits under /proc/self; false: it sits below a regular file.
  bool procfs;
};

void PrintTo(const UnwritableProgramCase& c, std::ostream* out) { *out << c.name; }

class UnwritableProgramDirectoryTest
    : public LogPlaceChoiceTest,
      public ::testing::WithParamInterface<UnwritableProgramCase> {};

TEST_P(UnwritableProgramDirectoryTest, FallsBackToXdgStateHome) {
  // Both forms make the place beside the program fail for any user.
  const fs::path program =
      GetParam().procfs ? fs::path("/proc/self/velnor-test-host") : Blocked("velnor-test-host");
  const fs::path fallback = dir_ / "state" / "velnor7" / "velnor-test-host.LOG";
  StartFor(program);
  const StderrCapture stderr_;
  log_.Write(LogLevel::kError, "entry");
  log_.Write(LogLevel::kWarning, "second");

  EXPECT_EQ(ReadFileBytes(fallback),
            "\r\n" + Named(fallback) + Entry('#', "entry") + Entry('!', "second"));
  EXPECT_EQ(log_.FileName(), fallback);
  EXPECT_FALSE(fs::exists(fs::path(program).replace_extension(".LOG")));
  // Directories the log creates for the fallback get exactly owner read, write and execute.
  EXPECT_EQ(fs::status(fallback.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  // Falling back to a later place prints nothing on stderr.
  EXPECT_EQ(stderr_.Text(), "");
}

INSTANTIATE_TEST_SUITE_P(Directories, UnwritableProgramDirectoryTest,
                         ::testing::Values(UnwritableProgramCase{"Procfs", true},
                                           UnwritableProgramCase{"ParentIsAFile", false}),
                         [](const ::testing::TestParamInfo<UnwritableProgramCase>& info) {
                           return std::string(info.param.name);
                         });

// A state directory that already exists keeps its own mode and is not narrowed to owner-only.
TEST_F(LogPlaceChoiceTest, AnExistingStateDirectoryKeepsItsMode) {
  fs::create_directories(dir_ / "state" / "velnor7");
  fs::permissions(dir_ / "state" / "velnor7", fs::perms::owner_all | fs::perms::group_read |
                                                 fs::perms::group_exec);
  StartFor(Blocked("velnor-host"));
  log_.Write(LogLevel::kError, "entry");
  EXPECT_EQ(ReadFileBytes(Fallback()), "\r\n" + Named(Fallback()) + Entry('#', "entry"));
  EXPECT_EQ(fs::status(dir_ / "state" / "velnor7").permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(LogPlaceChoiceTest, WithoutXdgStateHomeTheFallbackIsUnderHome) {
  environment_.Set("XDG_STATE_HOME", nullptr);
  StartFor(Blocked("velnor-host"));
  log_.Write(LogLevel::kError, "entry");

  const fs::path fallback = dir_ / "home" / ".local" / "state" / "velnor7" / "velnor-host.LOG";
  EXPECT_EQ(ReadFileBytes(fallback), "\r\n" + Named(fallback) + Entry('#', "entry"));
  // Every directory created along the way, home and .local included, gets owner-only mode.
  for (const fs::path& made : {dir_ / "home", dir_ / "home" / ".local", fallback.parent_path()})
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
}

// VELNOR_LOG is the only place tried, so neither the place beside the program nor state is
// touched.
TEST_F(LogPlaceChoiceTest, VelnorLogWinsOverAWritablePlaceBesideTheProgram) {
  const fs::path chosen = dir_ / "chosen.log";
  environment_.Set("VELNOR_LOG", chosen);
  StartFor(Program());
  EXPECT_EQ(log_.FileName(), chosen);
  log_.Write(LogLevel::kError, "entry");

  EXPECT_EQ(ReadFileBytes(chosen), "\r\n" + Named(chosen) + Entry('#', "entry"));
  EXPECT_FALSE(fs::exists(dir_ / "bin" / "velnor-host.LOG"));
  EXPECT_FALSE(fs::exists(dir_ / "state"));
}

// A failing VELNOR_LOG does not fall back to other places. The message names the file and the
// VELNOR_LOG origin.
TEST_F(LogPlaceChoiceTest, AnUnwritableVelnorLogIsNotReplacedButSaidOnStderr) {
  const fs::path chosen = Blocked("chosen.log");
  environment_.Set("VELNOR_LOG", chosen);
  StartFor(Program());
  const StderrCapture stderr_;
  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "entry"));

  EXPECT_EQ(stderr_.Text(), kOff + "cannot write the file VELNOR_LOG names, " + chosen.native() +
                                " (VELNOR_LOG): Not a directory\n");
  EXPECT_TRUE(log_.FileName().empty());
  EXPECT_FALSE(fs::exists(dir_ / "bin" / "velnor-host.LOG"));
  EXPECT_FALSE(fs::exists(dir_ / "state"));
}

// When every place fails, the single message lists each place tried with its origin and error,
// separated by "; ", and ends with the advice to set VELNOR_LOG.
TEST_F(LogPlaceChoiceTest, NothingWritableIsSaidOnceOnStderrWithThePlacesTried) {
  const fs::path program = Blocked("velnor-host");
  environment_.Set("XDG_STATE_HOME", dir_ / "plain-file" / "state");
  StartFor(program);
  const StderrCapture stderr_;
  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "entry"));
  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "still off"));
  StartFor(program);  // a new Start tries again, and says nothing new
  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "tried again"));

  EXPECT_EQ(stderr_.Text(),
            kOff + "no log file can be written, tried " + (dir_ / "plain-file").native() +
                "/velnor-host.LOG (beside the program): Not a directory; " +
                (dir_ / "plain-file").native() +
                "/state/velnor7/velnor-host.LOG (XDG_STATE_HOME): Not a directory. Set VELNOR_LOG "
                "to a file that can be written\n");
  EXPECT_TRUE(log_.FileName().empty());
}

// A file that worked and later fails gives its own message and no attempt at a fallback.
TEST_F(LogPlaceChoiceTest, AFileThatCanNoLongerBeWrittenIsSaidOnStderr) {
  StartFor(Program());
  log_.Write(LogLevel::kError, "entry");
  const fs::path beside = dir_ / "bin" / "velnor-host.LOG";
  fs::remove(beside);
  // Replacing the file with a directory makes the next open fail for root as well.
  fs::create_directory(beside);  // opening a directory for writing fails for everyone

  const StderrCapture stderr_;
  EXPECT_NO_THROW(log_.Write(LogLevel::kError, "lost"));
  EXPECT_EQ(stderr_.Text(), kOff + "the log file " + beside.native() +
                                " cannot be written any more (Is a directory)\n");
  EXPECT_TRUE(log_.FileName().empty());
  EXPECT_FALSE(fs::exists(Fallback()));
}

// Each Start names the file again with its next entry, but the empty line is written only once for
// this Log.
TEST_F(LogPlaceChoiceTest, EachStartNamesTheFileWithItsFirstEntry) {
  const fs::path beside = dir_ / "bin" / "velnor-host.LOG";
  StartFor(Program());
  log_.Write(LogLevel::kError, "one");
  log_.Write(LogLevel::kError, "two");
  StartFor(Program());
  log_.Write(LogLevel::kError, "three");

  EXPECT_EQ(ReadFileBytes(beside), "\r\n" + Named(beside) + Entry('#', "one") + Entry('#', "two") +
                                       Named(beside) + Entry('#', "three"));
}

// The fallback is rotated before its first entry, so the Named line begins the new file after the
// empty line.
TEST_F(LogPlaceChoiceTest, TheFallbackFileRotatesLikeAnyOther) {
  fs::create_directories(Fallback().parent_path());
  WriteFileBytes(Generation(Fallback(), 0), "generation 0");
  WriteFileBytes(Fallback(), "old log\r\n");
  fs::resize_file(Fallback(), Log::kMaxSize + 1);
  StartFor(Blocked("velnor-host"));
  log_.Write(LogLevel::kError, "entry");

  EXPECT_EQ(ReadFileBytes(Fallback()), "\r\n" + Named(Fallback()) + Entry('#', "entry"));
  EXPECT_EQ(fs::file_size(Generation(Fallback(), 0)), Log::kMaxSize + 1);
  EXPECT_EQ(ReadFileBytes(Generation(Fallback(), 1)), "generation 0");
}

// StartLog takes VELNOR_LOG as the module log's file. Stop afterwards leaves the shared ModuleLog
// off for later tests.
TEST(ModuleLog, VelnorLogNamesTheFile) {
  TempDir dir;
  Environment environment;
  environment.Set("VELNOR_LOG", dir / "module.log");
  StartLog(".LOG");
  EXPECT_EQ(ModuleLog().FileName(), dir / "module.log");
  ModuleLog().Stop();
}

TEST(ModuleLog, StartsBesideTheHostProgram) {
  Environment environment;
  environment.Set("VELNOR_LOG", nullptr);
  StartLog(".LOG");
  // The name comes from the running program's path, as given by HostProgramPath, with ".LOG" in
  // place of any extension.
  EXPECT_EQ(ModuleLog().FileName().filename(), "support_tests.LOG");
  EXPECT_EQ(ModuleLog().FileName().parent_path(), platform::HostProgramPath().parent_path());
  ModuleLog().Stop();
  EXPECT_TRUE(ModuleLog().FileName().empty());
}

}  // namespace
}  // namespace velnor
