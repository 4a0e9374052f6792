// SPDX-License-Identifier: MIT
// The log file shared with the host. Writing never disturbs the caller: every
// failure is swallowed, and when no file can be opened or created logging is
// off until the next Start, which stderr hears of once (a log that is off is
// never lost silently).
//
// Where the module's log goes (StartLog, LogPlaces), tried in this order at the
// first entry after each Start:
//   1. $VELNOR_LOG when it is set (not empty): that file alone, nothing else is
//      tried; its directory must exist;
//   2. beside the host program, named after it with the extension ".LOG"
//      (/opt/station/velnor-host.LOG), when that file can be appended to or
//      created; for a program in a system directory (/usr/bin,
//      /usr/local/bin, /bin), which is no place for logs, in
//      /var/log/velnor7/ instead (kSystemLogDirectory, which the package
//      makes), when it may write there;
//   3. $XDG_STATE_HOME/velnor7/<program name>.LOG, with ~/.local/state for an
//      XDG_STATE_HOME that is unset, empty or relative; missing directories
//      are created with mode 0700.
// The first entry after a Start is preceded by one that names the file
// ("- dd.mm hh:nn:ss [] Log file: /path"). Rotation keeps its generations
// beside whichever file it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace velnor {

// The level of an entry; a line starts with its level's mark. The module
// itself writes kError only: the failures it cannot show in a box or must
// also keep (the comparison dialog's, a dialog without a display, a bonus
// transfer left undecided, a staged configuration not applied), and kInfo
// for the entry that names the log file. The other levels belong to the
// file's format that the host's own writers share.
enum class LogLevel : uint8_t {
  kInfo = 0,      // "-"
  kSuccess = 1,   // "+"
  kQuestion = 2,  // "?"
  kWarning = 3,   // "!"
  kError = 4,     // "#"
  kSystem = 5,    // "$"
  kDebug = 6,     // "^"
};

// One file the log may go to, and what chose it (said on stderr when no
// place can be written).
struct LogPlace {
  std::filesystem::path file;
  std::string origin;              // "VELNOR_LOG", "beside the program", ...
  bool createDirectories = false;  // missing directories above it made with mode 0700

  bool operator==(const LogPlace&) const = default;
};

// Where the log of a host program in a system directory goes.
inline constexpr char kSystemLogDirectory[] = "/var/log/velnor7";

// The places of the module's log for `program` (its path, or its name alone
// when the path is unknown: then nothing is beside it), from the environment
// (VELNOR_LOG, XDG_STATE_HOME, HOME), in the order they are tried. A relative
// VELNOR_LOG is taken from the current directory.
std::vector<LogPlace> LogPlaces(const std::filesystem::path& program, std::string_view extension);

class Log {
public:
  static constexpr int64_t kMaxSize = 10485760;  // larger files are rotated
  static constexpr int kGenerations = 11;        // name.0 (newest) .. name.10

  explicit Log(const platform::Clock& clock = platform::SystemClock());

  // The log goes to the first of `places` that can be appended to or created,
  // chosen at the first entry since this Start, which is preceded by an entry
  // naming the file. None: logging is off until the next Start.
  void Start(std::vector<LogPlace> places);
  // The log file is exactly `program` with its extension replaced by
  // `extension`: no other place, and no entry naming the file (for a caller
  // that chose the file itself).
  void Start(const std::filesystem::path& program, std::string_view extension);
  // Clears the places (module unload).
  void Stop();
  // Appends "<mark> dd.mm hh:nn:ss [<tag>] <text>" and CRLF; the first entry
  // since construction is preceded by an empty line. A value outside the
  // levels gets the mark "*". When no place can be written, or the file in
  // use no longer can, logging goes off until the next Start and stderr is
  // told why, once in this object's life (the module's log: once a process).
  void Write(LogLevel level, std::string_view text);

  // The file the log writes to; until the first entry since Start has chosen
  // it, the first place to be tried. Empty when logging is off.
  std::filesystem::path FileName() const;

private:
  // Opens the file in use, choosing it first when needed; -1 (and logging
  // off) when there is none.
  int OpenFile();
  void ReportOff(const std::string& why);

  const platform::Clock& clock_;
  mutable std::mutex lock_;
  std::vector<LogPlace> places_;  // still to choose from; empty once chosen
  std::filesystem::path fileName_;
  std::string sourceTag_;
  bool firstWritePending_ = true;
  bool announcePending_ = false;  // the next entry is preceded by the file's name
  bool offReported_ = false;
};

// The module's log.
Log& ModuleLog();
// Starts the module's log at LogPlaces of the host program (HostProgramPath).
void StartLog(std::string_view extension);
void WriteLog(LogLevel level, std::string_view text);

}  // namespace velnor
