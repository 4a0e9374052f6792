// SPDX-License-Identifier: MIT
// Reads of one file that fail part-way, as a disk with a bad sector fails
// them: while a FailingReads lives, read(2) on that file gives its first
// `goodBytes` bytes and then the error EIO. The test program defines read()
// itself and exports it (tests/CMakeLists.txt), so the dynamic linker binds
// the module's reads to it ahead of the C library's; reads of every other
// file, and of this one when none is armed, go straight to the C library.
// One at a time.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace velnor::hosttest {

class FailingReads {
public:
  FailingReads(const std::filesystem::path& file, off_t goodBytes);
  ~FailingReads();
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;

  // How many reads of the file failed so far.
  int Failures() const;
};

}  // namespace velnor::hosttest
