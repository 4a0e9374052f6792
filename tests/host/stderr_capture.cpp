// SPDX-License-Identifier: MIT
#include "host/stderr_capture.h"

#include <unistd.h>

#include <stdexcept>

namespace velnor::hosttest {

// Pending stderr output is flushed first so it is not caught; the original stderr is kept through
// dup, and the temporary file then takes over descriptor 2.
StderrCapture::StderrCapture() {
  std::fflush(stderr);
  file_ = std::tmpfile();
  saved_ = dup(STDERR_FILENO);
  if (!file_ || saved_ < 0 || dup2(fileno(file_), STDERR_FILENO) < 0)
    throw std::runtime_error("cannot redirect stderr");
}

// Flushes what was captured, puts the original stderr back and closes the saved copy; the
// temporary file goes away with fclose.
StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  std::fclose(file_);
}

std::string StderrCapture::Text() const {
  std::fflush(stderr);
  std::string text;
  const int fd = fileno(file_);
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread reads from offset 0 without moving the file position that redirected writes share, so
    // capturing can go on after Text is called.
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return text;
}

int StderrCapture::Count(const std::string& text) const {
  const std::string all = Text();
  int count = 0;
  // Each search restarts after the end of the last match, so overlapping matches count once: "aa"
  // in "aaa" gives 1.
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
    ++count;
  return count;
}

}  // namespace velnor::hosttest
