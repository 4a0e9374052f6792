// SPDX-License-Identifier: MIT
#include "support/rounding.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "velnor7/exception.h"

// The results must match the till's 80-bit arithmetic bit for bit; value-unsafe
// optimisation would reassociate the steps below.
#if defined(__FAST_MATH__)
#error "rounding.cpp must not be compiled with -ffast-math"
#endif
static_assert(std::numeric_limits<long double>::digits == 64,
              "RoundN needs the x87 80-bit extended format");

namespace velnor {
namespace {

constexpr long double kBias = 0.5000000001L;
constexpr long double kTwoTo63 = 0x1p63L;

[[noreturn]] void InvalidOperation(const char* what) {
  throw Exception(std::string("Invalid floating point operation: ") + what +
                  " does not fit in a 64-bit integer");
}

// True when truncation toward zero gives a 64-bit integer (false for NaN).
bool TruncFitsInt64(long double v) { return v > -kTwoTo63 - 1.0L && v < kTwoTo63; }

}  // namespace

// A negative digit count leaves the scaling loops empty: whole numbers.
long double RoundN(int8_t digits, long double value) {
  long double v = value;
  for (int i = 0; i < digits; ++i) v *= 10.0L;
  v += kBias;
  if (!TruncFitsInt64(v)) InvalidOperation("the value scaled for rounding");
  long double result = static_cast<long double>(static_cast<int64_t>(v));
  for (int i = 0; i < digits; ++i) result /= 10.0L;
  return result;
}

long double NormalizeAmount(long double value) {
  const long double scaled = roundevenl(value * 10000.0L);
  if (!TruncFitsInt64(scaled)) InvalidOperation("the amount in ten-thousandths");
  int64_t r = static_cast<int64_t>(scaled);
  if (r % 100 == 0) {
    // Wrapping around would turn a huge amount negative.
    if (r > std::numeric_limits<int64_t>::max() - 49) InvalidOperation("the nudged amount");
    r += 49;
  }
  return static_cast<long double>(r) / 10000.0L;
}

}  // namespace velnor
