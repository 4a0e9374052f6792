// The log file shared with the host: beside the host program, named after it
// with the extension given to Start (".LOG"). Writing never disturbs the
// caller: every failure is swallowed, and a file that can neither be opened nor
// created switches logging off until the next Start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace velnor {

// The level of an entry; a line starts with its level's mark. The module
// itself writes kError only: the failures it cannot show in a box or must
// also keep (the comparison dialog's, a dialog without a display, a bonus
// transfer left undecided, a staged configuration not applied). The other
// levels belong to the file's format that the host's own writers share.
enum class LogLevel : uint8_t {
  kInfo = 0,      // "-"
  kSuccess = 1,   // "+"
  kQuestion = 2,  // "?"
  kWarning = 3,   // "!"
  kError = 4,     // "#"
  kSystem = 5,    // "$"
  kDebug = 6,     // "^"
};

class Log {
public:
  static constexpr int64_t kMaxSize = 10485760;  // larger files are rotated
  static constexpr int kGenerations = 11;        // name.0 (newest) .. name.10

  explicit Log(const platform::Clock& clock = platform::SystemClock());

  // The log file becomes `program` with its extension replaced by `extension`.
  void Start(const std::filesystem::path& program, std::string_view extension);
  // Clears the file name (module unload).
  void Stop();
  // Appends "<mark> dd.mm hh:nn:ss [<tag>] <text>" and CRLF; the first entry
  // since construction is preceded by an empty line. A value outside the
  // levels gets the mark "*".
  void Write(LogLevel level, std::string_view text);

  std::filesystem::path FileName() const;

private:
  const platform::Clock& clock_;
  mutable std::mutex lock_;
  std::filesystem::path fileName_;
  std::string sourceTag_;
  bool firstWritePending_ = true;
};

// The module's log.
Log& ModuleLog();
// Starts the module's log beside the host program (HostProgramPath).
void StartLog(std::string_view extension);
void WriteLog(LogLevel level, std::string_view text);

}  // namespace velnor
