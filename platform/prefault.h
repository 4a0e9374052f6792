// SPDX-License-Identifier: MIT
// Large buffers that are about to be written whole (a file read at once, the
// tables of a large INI file) get their pages mapped in one call instead of a
// page fault each. Where faults are slow (virtual machines) a fault costs
// several times what the mapping does in bulk; elsewhere it changes little.
#pragma once

#include <cstddef>

namespace velnor::platform {

// Maps the whole pages within [buffer, buffer + size) for writing, when the
// buffer is large enough to gain. Best effort: a kernel without the call
// leaves the pages to be faulted in as they are written. Changes no byte.
void PrefaultForWriting(void* buffer, size_t size);

}  // namespace velnor::platform
