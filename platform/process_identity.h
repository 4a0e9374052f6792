// SPDX-License-Identifier: MIT
// Which process holds something, in a form that outlives the process: its
// id and the moment the kernel started it, so that a later process that
// reuses the id is not taken for it.
#pragma once

#include <cstdint>
#include <optional>

namespace velnor::platform {

struct ProcessIdentity {
  int32_t pid = 0;
  uint64_t startTicks = 0;  // clock ticks after boot
  bool operator==(const ProcessIdentity&) const = default;
};

// This process.
ProcessIdentity CurrentProcess();

// The process that runs now under `pid`; none when there is none.
std::optional<ProcessIdentity> ProcessById(int32_t pid);

// Whether that very process still runs on this machine.
bool IsRunning(const ProcessIdentity& process);

}  // namespace velnor::platform
