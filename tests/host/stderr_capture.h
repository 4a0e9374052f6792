// SPDX-License-Identifier: MIT
// What the module writes to stderr while the object lives: its message boxes
// (the console implementation writes "[caption] text" in UTF-8, lines
// separated by LF).
#pragma once

#include <cstdio>
#include <string>

namespace velnor::hosttest {

class StderrCapture {
public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Everything written so far.
  std::string Text() const;
  // How often `text` occurs in it.
  int Count(const std::string& text) const;

private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

}  // namespace velnor::hosttest
