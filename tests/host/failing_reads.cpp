// SPDX-License-Identifier: MIT
#include "host/failing_reads.h"

#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {

// Identifies the armed file by device and inode, not by path, so a read through any descriptor
// opened on that file is caught, whatever name opened it.
struct Armed {
  dev_t device = 0;
  ino_t inode = 0;
  off_t goodBytes = 0;
};

std::atomic<bool> armed{false};
Armed target;
std::atomic<int> failures{0};

using ReadFunction = ssize_t (*)(int, void*, size_t);

// Finds the next definition of read after this one, the C library's, on the first call only; the
// function-local static keeps that pointer for every later call.
ReadFunction LibraryRead() {
  static const auto library = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  return library;
}

}  // namespace

// Visible, whatever the build's default: the module binds to it by name.
extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* buffer,
                                                               size_t count) {
  if (armed.load()) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_dev == target.device && info.st_ino == target.inode) {
      // The descriptor's current offset decides what happens. A read that starts at or past
      // goodBytes fails with EIO and is counted. A read that starts before it is shortened to stop
      // there. Example: with goodBytes 100, offset 90 and count 4096, only 10 bytes are asked for,
      // and the next read, at offset 100, fails.
      const off_t at = lseek(fd, 0, SEEK_CUR);
      if (at >= target.goodBytes) {
        ++failures;
        errno = EIO;
        return -1;
      }
      count = std::min(count, static_cast<size_t>(target.goodBytes - at));
    }
  }
  return LibraryRead()(fd, buffer, count);
}

namespace velnor::hosttest {

FailingReads::FailingReads(const std::filesystem::path& file, off_t goodBytes) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) throw std::runtime_error("no file " + file.string());
  // The target is stored and the count reset before armed turns true, so the read hook sees the
  // new file only once the hook is switched on.
  target = {info.st_dev, info.st_ino, goodBytes};
  failures = 0;
  armed = true;
}

// Once disarmed, every read goes straight to the library again.
FailingReads::~FailingReads() { armed = false; }

int FailingReads::Failures() const { return failures.load(); }

}  // namespace velnor::hosttest
