// SPDX-License-Identifier: MIT
#include "platform/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace velnor::platform {

void PrefaultForWriting(void* buffer, size_t size) {
  // Below this the faults cost less than the call.
  constexpr size_t kWorthIt = size_t{256} << 10;
  if (size < kWorthIt) return;
  static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(buffer);
  const uintptr_t begin = (start + page - 1) & ~(page - 1);
  const uintptr_t end = (start + size) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace velnor::platform
