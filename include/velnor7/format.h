// SPDX-License-Identifier: MIT
// Formatting with the runtime's format strings ("%3.2n = %3.2n%%", "%2.2f %s",
// "%2d.%2d") and its date-time patterns ("dd.mm hh:nn:ss", "h:nn:ss").
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "velnor7/api.h"
#include "velnor7/datetime.h"

namespace velnor {

class FormatArg {
public:
  FormatArg(long double v) : value_(v) {}
  FormatArg(double v) : value_(static_cast<long double>(v)) {}
  FormatArg(int v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(int64_t v) : value_(v) {}
  FormatArg(const char* v) : value_(std::string_view(v)) {}
  FormatArg(std::string_view v) : value_(v) {}
  FormatArg(const std::string& v) : value_(std::string_view(v)) {}

  const std::variant<long double, int64_t, std::string_view>& Value() const { return value_; }

private:
  std::variant<long double, int64_t, std::string_view> value_;
};

// Specifiers: %[-][width][.precision](d|s|f|n) and %%. %f and %n take a float,
// %d an integer, %s a string. A mismatch or a missing argument raises.
VELNOR_RTL_API std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

// Patterns: d dd m mm yy yyyy h hh n nn s ss; "m"/"mm" right after an hour
// means minutes. Other characters are copied.
VELNOR_RTL_API std::string FormatDateTime(std::string_view pattern, TDateTime value);

// The long time format ("9:30:00") and its reader (hours and minutes, optional
// seconds, blanks around allowed).
VELNOR_RTL_API std::string FormatLongTime(TDateTime value);
VELNOR_RTL_API bool TryStrToTime(std::string_view text, TDateTime& out);

}  // namespace velnor
