// SPDX-License-Identifier: MIT
#include "platform/process_identity.h"

#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace velnor::platform {
namespace {

// Field 22 of /proc/PID/stat; none when the process is gone. The command
// name (field 2) may hold blanks and ')', so fields are counted after its
// last ')'.
std::optional<uint64_t> StartTicks(int32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const size_t end = line.rfind(')');
  if (end == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(end + 1));
  std::string field;
  for (int number = 3; number < 22; ++number)
    if (!(fields >> field)) return std::nullopt;
  uint64_t ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  return ticks;
}

}  // namespace

ProcessIdentity CurrentProcess() {
  static const ProcessIdentity self = [] {
    const auto pid = static_cast<int32_t>(getpid());
    return ProcessIdentity{pid, StartTicks(pid).value_or(0)};
  }();
  return self;
}

std::optional<ProcessIdentity> ProcessById(int32_t pid) {
  if (pid <= 0) return std::nullopt;
  const std::optional<uint64_t> ticks = StartTicks(pid);
  if (!ticks) return std::nullopt;
  return ProcessIdentity{pid, *ticks};
}

bool IsRunning(const ProcessIdentity& process) { return ProcessById(process.pid) == process; }

}  // namespace velnor::platform
