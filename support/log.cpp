// SPDX-License-Identifier: MIT
#include "support/log.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/paths.h"
#include "velnor7/format.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

// A value beyond the levels gets a mark of its own rather than borrowing one.
char LevelMark(LogLevel level) {
  static constexpr char kMarks[] = {'-', '+', '?', '!', '#', '$', '^'};
  const auto index = static_cast<size_t>(level);
  return index < sizeof(kMarks) ? kMarks[index] : '*';
}

fs::path Generation(const fs::path& file, int generation) {
  return fs::path(file.native() + "." + std::to_string(generation));
}

// Oldest generation dropped, the others moved one up, the log itself becomes
// generation 0. Missing generations are simply not moved.
void RotateIfTooLarge(const fs::path& file) {
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  if (error || size <= static_cast<uintmax_t>(Log::kMaxSize)) return;
  fs::remove(Generation(file, Log::kGenerations - 1), error);
  for (int g = Log::kGenerations - 2; g >= 0; --g)
    fs::rename(Generation(file, g), Generation(file, g + 1), error);
  fs::rename(file, Generation(file, 0), error);
}

// Append when possible, else create anew; -1 with errno when neither works.
int OpenForAppend(const fs::path& file) {
  int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd;
}

// The missing directories down to `directory`, each made with mode 0700 (the
// XDG rule); existing ones keep their modes. 0, else the errno of the failure.
int CreateDirectories(const fs::path& directory) {
  fs::path path;
  for (const fs::path& part : directory) {
    path /= part;
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int error = errno;
    // A directory that exists says so before its parent's permissions do
    // (Linux's order), but a read-only mount need not.
    if (struct stat status; stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
    return error;
  }
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// An environment variable that is set and not empty.
const char* Setting(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

// The per-user state directory of the XDG rules and what named it; empty
// when there is no home directory either.
std::pair<fs::path, std::string> StateHome() {
  if (const char* xdg = Setting("XDG_STATE_HOME"); xdg && fs::path(xdg).is_absolute())
    return {xdg, "XDG_STATE_HOME"};
  fs::path home;
  if (const char* value = Setting("HOME")) {
    home = value;
  } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    home = entry->pw_dir;
  }
  if (home.empty()) return {};
  return {home / ".local" / "state", "~/.local/state"};
}

// The log's text is CP1251; a path with no CP1251 form is written as it is.
std::string PathText(const fs::path& file) {
  try {
    return platform::ModuleTextFromPath(file);
  } catch (...) {
    return file.native();
  }
}

// Whether programs in `directory` are the system's, whose directories take
// no logs.
bool IsSystemProgramDirectory(const fs::path& directory) {
  // With a trailing separator, so that "/usr/bin/." reads as "/usr/bin".
  const fs::path normal = (directory / "").lexically_normal().parent_path();
  return normal == "/usr/bin" || normal == "/usr/local/bin" || normal == "/bin";
}

}  // namespace

std::vector<LogPlace> LogPlaces(const fs::path& program, std::string_view extension) {
  if (const char* file = Setting("VELNOR_LOG")) {
    std::error_code error;
    fs::path absolute = fs::absolute(file, error);
    return {{error ? fs::path(file) : absolute, "VELNOR_LOG", false}};
  }
  std::vector<LogPlace> places;
  fs::path name = program.filename();
  name.replace_extension(fs::path(extension));
  if (program.is_absolute()) {
    if (IsSystemProgramDirectory(program.parent_path())) {
      places.push_back({fs::path(kSystemLogDirectory) / name, kSystemLogDirectory});
    } else {
      places.push_back({program.parent_path() / name, "beside the program"});
    }
  }
  if (auto [state, origin] = StateHome(); !state.empty())
    places.push_back({state / "velnor7" / name, std::move(origin), true});
  return places;
}

Log::Log(const platform::Clock& clock) : clock_(clock) {}

void Log::Start(std::vector<LogPlace> places) {
  const std::lock_guard<std::mutex> guard(lock_);
  places_ = std::move(places);
  fileName_.clear();
  announcePending_ = true;
}

void Log::Start(const fs::path& program, std::string_view extension) {
  fs::path name = program;
  name.replace_extension(fs::path(extension));
  const std::lock_guard<std::mutex> guard(lock_);
  places_ = {{std::move(name), "beside the program"}};
  fileName_.clear();
  announcePending_ = false;
}

void Log::Stop() {
  const std::lock_guard<std::mutex> guard(lock_);
  places_.clear();
  fileName_.clear();
}

fs::path Log::FileName() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return fileName_.empty() && !places_.empty() ? places_.front().file : fileName_;
}

void Log::ReportOff(const std::string& why) {
  places_.clear();
  fileName_.clear();
  if (offReported_) return;
  offReported_ = true;
  const std::string message = "Velnor7: the log is off, its entries are lost: " + why + "\n";
  WriteAll(STDERR_FILENO, message);
}

int Log::OpenFile() {
  if (!fileName_.empty()) {
    RotateIfTooLarge(fileName_);
    const int fd = OpenForAppend(fileName_);
    if (fd < 0) {
      const int error = errno;
      ReportOff("the log file " + fileName_.native() + " cannot be written any more (" +
                ErrorText(error) + ")");
    }
    return fd;
  }
  if (places_.empty()) return -1;  // stopped, never started, or already off
  std::string tried;
  for (const LogPlace& place : places_) {
    int error = place.createDirectories ? CreateDirectories(place.file.parent_path()) : 0;
    if (error == 0) {
      RotateIfTooLarge(place.file);
      const int fd = OpenForAppend(place.file);
      if (fd >= 0) {
        fileName_ = place.file;
        places_.clear();
        return fd;
      }
      error = errno;
    }
    tried += (tried.empty() ? "" : "; ") + place.file.native() + " (" + place.origin + "): " +
             ErrorText(error);
  }
  if (places_.size() == 1 && places_.front().origin == "VELNOR_LOG") {
    ReportOff("cannot write the file VELNOR_LOG names, " + tried);
  } else {
    ReportOff("no log file can be written, tried " + tried +
              ". Set VELNOR_LOG to a file that can be written");
  }
  return -1;
}

void Log::Write(LogLevel level, std::string_view text) {
  try {
    // Built before the lock: concurrent entries may stand out of time order.
    const std::string stamp = FormatDateTime("dd.mm hh:nn:ss", clock_.Now());
    const auto entry = [&](LogLevel entryLevel, std::string_view entryText) {
      std::string line(1, LevelMark(entryLevel));
      line += ' ';
      line += Format("%s [%s] %s", {stamp, sourceTag_, entryText});
      line += "\r\n";
      return line;
    };
    const std::string line = entry(level, text);

    const std::lock_guard<std::mutex> guard(lock_);
    const int fd = OpenFile();
    if (fd < 0) return;
    const struct Closer {
      int fd;
      ~Closer() { close(fd); }
    } closer{fd};
    std::string bytes;
    if (firstWritePending_) {
      bytes = "\r\n";  // the empty line, only before the first entry
      firstWritePending_ = false;
    }
    if (announcePending_) {
      bytes += entry(LogLevel::kInfo, "Log file: " + PathText(fileName_));
      announcePending_ = false;
    }
    bytes += line;
    // One write per entry, so that other writers of the file cannot split it.
    WriteAll(fd, bytes);
  } catch (...) {
    // The log never disturbs its caller.
  }
}

Log& ModuleLog() {
  static Log log;
  return log;
}

void StartLog(std::string_view extension) {
  try {
    fs::path program;
    try {
      program = platform::HostProgramPath();
    } catch (...) {
      // Without the program's path nothing is beside it; its name still
      // names the per-user log.
      program = program_invocation_short_name;
    }
    ModuleLog().Start(LogPlaces(program, extension));
  } catch (...) {
    ModuleLog().Stop();
  }
}

void WriteLog(LogLevel level, std::string_view text) { ModuleLog().Write(level, text); }

}  // namespace velnor
