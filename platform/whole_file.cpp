// SPDX-License-Identifier: MIT
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/paths.h"
#include "platform/prefault.h"
#include "velnor7/exception.h"

namespace velnor::platform {

namespace {

[[noreturn]] void RaiseOsError(std::string_view action, const std::filesystem::path& file,
                               int error) {
  throw Exception("Cannot " + std::string(action) + " file \"" + FileNameText(file) +
                  "\": " + std::generic_category().message(error));
}

// Writes can be partial: of 100 bytes, a write may take 60 and the loop sends the remaining 40; an
// interrupted write is retried.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

bool SyncDirectory(const std::filesystem::path& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  // errno is kept across close so that the caller reports the error from fsync.
  int error = errno;
  close(fd);
  errno = error;
  return synced;
}

}  // namespace

std::string FileNameText(const std::filesystem::path& file) {
  try {
    return ModuleTextFromPath(file);
  } catch (...) {
    return file.string();
  }
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& text) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is not an error; `text` is left as it was.
    if (errno == ENOENT) return false;
    RaiseOsError("read", file, errno);
  }
  struct stat info {};
  // The size is only a reservation hint, and the bytes read are appended to whatever `text`
  // already holds.
  if (fstat(fd, &info) == 0 && info.st_size > 0) {
    text.reserve(static_cast<size_t>(info.st_size));
    PrefaultForWriting(text.data(), static_cast<size_t>(info.st_size));  // the read fills it
  }
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    // Reading continues until end of file rather than stopping at st_size, so a file whose
    // reported size is 0 or wrong is still read whole.
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      close(fd);
      RaiseOsError("read", file, error);
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return true;
}

void ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path dir = file.parent_path();
  // A bare file name has an empty parent, so the current directory is used for both the temporary
  // file and the directory flush.
  if (dir.empty()) dir = ".";
  struct stat old {};
  bool hadFile = stat(file.c_str(), &old) == 0;

  std::filesystem::path temp;
  int fd = -1;
  // Names run ".name.<pid>.0.tmp", ".name.<pid>.1.tmp" and so on. O_EXCL fails with EEXIST on a
  // leftover file, which moves to the next name; the loop gives up after attempt 100.
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = dir / ("." + file.filename().string() + "." + std::to_string(getpid()) + "." +
                  std::to_string(attempt) + ".tmp");
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) RaiseOsError("save", file, errno);
  }
  auto fail = [&](int error) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    RaiseOsError("save", file, error);
  };
  // Only the old permission bits are copied; a file that did not exist gets 0666 as reduced by the
  // umask.
  if (hadFile && fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
  // Flushing before the rename makes the data durable before the name points to it.
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) fail(errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0) fail(errno);
  if (rename(temp.c_str(), file.c_str()) != 0) fail(errno);
  // The rename has already happened, so nothing is removed; the file holds the new content even
  // when this raises.
  if (!SyncDirectory(dir)) RaiseOsError("save", file, errno);
}

}  // namespace velnor::platform
