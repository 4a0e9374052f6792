#include "support/log.h"

#include <errno.h>
#include <fcntl.h>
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

// Append when possible, else create anew; -1 when neither works.
int OpenForAppend(const fs::path& file) {
  int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

Log::Log(const platform::Clock& clock) : clock_(clock) {}

void Log::Start(const fs::path& program, std::string_view extension) {
  fs::path name = program;
  name.replace_extension(fs::path(extension));
  const std::lock_guard<std::mutex> guard(lock_);
  fileName_ = std::move(name);
}

void Log::Stop() {
  const std::lock_guard<std::mutex> guard(lock_);
  fileName_.clear();
}

fs::path Log::FileName() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return fileName_;
}

void Log::Write(LogLevel level, std::string_view text) {
  try {
    // Built before the lock: concurrent entries may stand out of time order.
    const std::string entry =
        Format("%s [%s] %s", {FormatDateTime("dd.mm hh:nn:ss", clock_.Now()), sourceTag_, text});
    std::string bytes = "\r\n";  // the empty line, kept only before the first entry
    bytes += LevelMark(level);
    bytes += ' ';
    bytes += entry;
    bytes += "\r\n";

    const std::lock_guard<std::mutex> guard(lock_);
    if (fileName_.empty()) return;
    RotateIfTooLarge(fileName_);
    const int fd = OpenForAppend(fileName_);
    if (fd < 0) {
      fileName_.clear();
      return;
    }
    std::string_view line = bytes;
    if (firstWritePending_) {
      firstWritePending_ = false;
    } else {
      line.remove_prefix(2);
    }
    // One write per entry, so that other writers of the file cannot split it.
    WriteAll(fd, line);
    close(fd);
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
    ModuleLog().Start(platform::HostProgramPath(), extension);
  } catch (...) {
    // Without the program's path there is nowhere to log to.
    ModuleLog().Stop();
  }
}

void WriteLog(LogLevel level, std::string_view text) { ModuleLog().Write(level, text); }

}  // namespace velnor
