// SPDX-License-Identifier: MIT
#include "velnor7/currency.h"

#include <cmath>
#include <limits>

#include "velnor7/exception.h"
#include "velnor7/numtext.h"

namespace velnor {

Currency Currency::FromDouble(long double value) {
  const long double scaled = value * 10000.0L;
  // 2^63 is the first value past the range of int64.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775808.0L)
    throw Exception("Value " + FloatToStr(value) + " is out of the currency range");
  return Currency(std::llrintl(scaled));  // the default rounding: halves to even
}

Currency Currency::operator+(Currency other) const {
  int64_t sum = 0;
  if (__builtin_add_overflow(scaled_, other.scaled_, &sum))
    throw Exception("Currency overflow");
  return Currency(sum);
}

}  // namespace velnor
