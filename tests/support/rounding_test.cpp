// SPDX-License-Identifier: MIT
#include "support/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <limits>
#include <stdexcept>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// An exact model of the x87 steps, free of the FPU: a value is
// ±significand·2^exponent; products, sums and quotients are formed exactly in
// 128-bit integers and rounded to a 64-bit significand, to nearest with ties to
// even (the x87 default). It covers the magnitudes of the table below.
class Ext80 {
public:
  static Ext80 From(long double x) {
    if (x == 0) return Ext80(false, 0, 0);
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);  // [0.5, 1)
    return Ext80(std::signbit(x), static_cast<uint64_t>(std::ldexp(fraction, 64)), exponent - 64);
  }
  static Ext80 FromInt(int64_t r) {
    if (r == 0) return Ext80(false, 0, 0);
    uint64_t magnitude = r < 0 ? 0 - static_cast<uint64_t>(r) : static_cast<uint64_t>(r);
    const int shift = __builtin_clzll(magnitude);
    return Ext80(r < 0, magnitude << shift, -shift);
  }

  long double ToLongDouble() const {
    const long double magnitude = std::ldexp(static_cast<long double>(significand_), exponent_);
    return negative_ ? -magnitude : magnitude;
  }

  Ext80 TimesTen() const {
    return Rounded(negative_, static_cast<u128>(significand_) * 10, exponent_, false);
  }

  Ext80 DividedByTen() const {
    if (significand_ == 0) return *this;
    const u128 dividend = static_cast<u128>(significand_) << 64;
    return Rounded(negative_, dividend / 10, exponent_ - 64, dividend % 10 != 0);
  }

  Ext80 Plus(const Ext80& other) const {
    if (significand_ == 0) return other;
    if (other.significand_ == 0) return *this;
    const int low = std::min(exponent_, other.exponent_);
    if (exponent_ - low > 63 || other.exponent_ - low > 63)
      throw std::logic_error("operands too far apart for the model");
    const u128 a = static_cast<u128>(significand_) << (exponent_ - low);
    const u128 b = static_cast<u128>(other.significand_) << (other.exponent_ - low);
    if (negative_ == other.negative_) return Rounded(negative_, a + b, low, false);
    if (a == b) return Ext80(false, 0, 0);
    return a > b ? Rounded(negative_, a - b, low, false)
                 : Rounded(other.negative_, b - a, low, false);
  }

  int64_t TruncToInt64() const {
    if (significand_ == 0 || exponent_ <= -64) return 0;
    if (exponent_ > 0) throw std::logic_error("too large for the model");
    const uint64_t magnitude = exponent_ == 0 ? significand_ : significand_ >> -exponent_;
    if (magnitude >> 62) throw std::logic_error("too large for the model");
    return negative_ ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  }

private:
  using u128 = unsigned __int128;

  Ext80(bool negative, uint64_t significand, int exponent)
      : negative_(negative), significand_(significand), exponent_(exponent) {}

  static int BitLength(u128 n) {
    const uint64_t high = static_cast<uint64_t>(n >> 64);
    const uint64_t low = static_cast<uint64_t>(n);
    if (high) return 128 - __builtin_clzll(high);
    return low ? 64 - __builtin_clzll(low) : 0;
  }

  // n·2^exponent, plus a nonzero remainder below n's last bit when `sticky`.
  static Ext80 Rounded(bool negative, u128 n, int exponent, bool sticky) {
    const int shift = BitLength(n) - 64;
    if (shift <= 0) {
      if (sticky) throw std::logic_error("inexact value with spare significand bits");
      return Ext80(negative, static_cast<uint64_t>(n), exponent);
    }
    u128 kept = n >> shift;
    const u128 rest = n & ((static_cast<u128>(1) << shift) - 1);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    if (rest > half || (rest == half && (sticky || (kept & 1)))) ++kept;
    int exponentOut = exponent + shift;
    if (kept >> 64) {  // rounded up to 2^64
      kept >>= 1;
      ++exponentOut;
    }
    return Ext80(negative, static_cast<uint64_t>(kept), exponentOut);
  }

  bool negative_;
  uint64_t significand_;
  int exponent_;
};

// The rounding steps run on the model; `truncated` receives the integer of step 2.
long double ModelRoundN(int digits, long double value, int64_t& truncated) {
  Ext80 v = Ext80::From(value);
  for (int i = 0; i < digits; ++i) v = v.TimesTen();
  truncated = v.Plus(Ext80::From(0.5000000001L)).TruncToInt64();
  Ext80 result = Ext80::FromInt(truncated);
  for (int i = 0; i < digits; ++i) result = result.DividedByTen();
  return result.ToLongDouble();
}

struct RoundCase {
  int digits;
  long double value;
  int64_t truncated;  // value·10^digits + bias, truncated toward zero
};

void PrintTo(const RoundCase& c, std::ostream* out) {
  *out << "RoundN(" << c.digits << ", " << std::setprecision(20) << c.value << ")";
}

// `truncated` was worked out in decimal (scaled value plus 0.5000000001, cut
// toward zero). The rows marked "edge" scale to exactly an integer minus the
// bias in decimal, so only the binary rounding of each 80-bit step decides
// them; their column was computed with exact rational arithmetic that rounds
// every step to a 64-bit significand, ties to even. Several edge rows come out
// differently when the value is multiplied by 100 or 1000 at once, in double
// precision, or without rounding the steps.
const RoundCase kRoundCases[] = {
    // the documented examples
    {2, 2.675L, 268},
    {2, 2.674L, 267},
    {1, 12.25L, 123},
    {3, 0.0004999L, 0},
    {1, -1.25L, -11},
    {1, -1.26L, -12},
    {3, 10.0L, 10000},
    // halves of one digit and their neighbours
    {1, 0.05L, 1},
    {1, 0.15L, 2},
    {1, 0.25L, 3},
    {1, 0.35L, 4},
    {1, 0.45L, 5},
    {1, 0.95L, 10},
    {1, 1.05L, 11},
    {1, 1.04999L, 10},
    {1, 0.149999999995L, 2},  // inside the bias: still up
    {1, 0.14999999998L, 1},   // beyond the bias: down
    {1, 0.14999999999L, 2},   // edge
    {1, 0.04999999999L, 1},   // edge
    // two digits
    {2, 2.665L, 267},
    {2, 1.005L, 101},
    {2, 0.015L, 2},
    {2, 2.6751L, 268},
    {2, 2.6749999999995L, 268},
    {2, 2.674999999998L, 267},
    {2, 2.674999999999L, 268},  // edge
    {2, 0.044999999999L, 4},    // edge
    {2, 0.114999999999L, 12},   // edge
    {2, 1.064999999999L, 107},  // edge
    {2, 123456.785L, 12345679},
    // three digits
    {3, 0.0005L, 1},
    {3, 1.0005L, 1001},
    {3, 1.0015L, 1002},
    {3, 2.3455L, 2346},
    {3, 999999.9995L, 1000000000},
    {3, 1.00049999999995L, 1001},
    {3, 1.0004999999998L, 1000},
    {3, 1.0004999999999L, 1001},  // edge
    {3, 0.0084999999999L, 8},     // edge
    {3, 0.0114999999999L, 12},    // edge
    // negative values move towards zero
    {1, -1.24L, -11},
    {1, -0.05L, 0},
    {1, -0.06L, 0},
    {1, -0.16L, -1},
    {1, -1.25000000001L, -12},  // edge
    {2, -2.675L, -266},
    {2, -2.674L, -266},
    {2, -2.676L, -267},
    {2, -2.675000000001L, -266},  // edge
    {2, -0.015000000001L, 0},     // edge
    {3, -1.0005L, -999},
    {3, -1.0015L, -1000},
    {3, -1.0005000000001L, -999},  // edge
    {3, -0.0015000000001L, 0},     // edge
    // no decimals
    {0, 2.5L, 3},
    {0, 0.4999999999L, 1},  // edge
};

class RoundNTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundNTest, MatchesTheExact80BitSteps) {
  const RoundCase& c = GetParam();
  int64_t modelTruncated = 0;
  const long double expected = ModelRoundN(c.digits, c.value, modelTruncated);
  ASSERT_EQ(modelTruncated, c.truncated) << "the model disagrees with the worked-out table";

  const long double actual = RoundN(static_cast<int8_t>(c.digits), c.value);
  EXPECT_EQ(actual, expected) << std::hexfloat << actual << " vs. the model's " << expected;
}

INSTANTIATE_TEST_SUITE_P(RoundNCases, RoundNTest, ::testing::ValuesIn(kRoundCases));

// The division steps matter too: 268 / 10 / 10 is one unit of the last place
// away from the 80-bit value nearest to 2.68, and that is what the till gets.
TEST(RoundN, DividesStepByStep) {
  const long double result = RoundN(2, 2.675L);
  EXPECT_NE(result, 2.68L);
  EXPECT_EQ(result, std::nextafter(2.68L, 0.0L));
}

TEST(RoundN, LimitsOfTheSixtyFourBitInteger) {
  constexpr long double kTwoTo63 = 0x1p63L;
  // 2^63 - 1 + 0.5000000001 rounds to 2^63 - 0.5, which still truncates to int64.
  EXPECT_EQ(RoundN(0, kTwoTo63 - 1), kTwoTo63 - 1);
  // -2^63 - 1 + 0.5000000001 rounds to -2^63.
  EXPECT_EQ(RoundN(0, -kTwoTo63 - 1), -kTwoTo63);

  const struct {
    int8_t digits;
    long double value;
  } outside[] = {
      {0, kTwoTo63 - 0.5L},  // + bias rounds to 2^63
      {0, -kTwoTo63 - 2},    // + bias rounds to -2^63 - 1
      {3, 1e16L},            // 1e19
      {1, 9.3e17L},          // 9.3e18
      {3, std::numeric_limits<long double>::max()},
      {0, std::numeric_limits<long double>::infinity()},
      {0, -std::numeric_limits<long double>::infinity()},
      {0, std::numeric_limits<long double>::quiet_NaN()},
  };
  for (const auto& c : outside)
    EXPECT_THROW(RoundN(c.digits, c.value), Exception) << static_cast<double>(c.value);
  EXPECT_NO_THROW(RoundN(1, 9.2e17L));
}

struct NormalizeCase {
  long double value;
  long double expected;  // the nearest 80-bit value to the decimal written
};

void PrintTo(const NormalizeCase& c, std::ostream* out) {
  *out << "NormalizeAmount(" << std::setprecision(20) << c.value << ")";
}

// One correctly rounded division of two exact integers gives the 80-bit value
// nearest to the decimal quotient, so the decimal literals are exact answers.
const NormalizeCase kNormalizeCases[] = {
    {100.0L, 100.0049L},   {100.5L, 100.5049L},  {100.555L, 100.555L},
    {0.0L, 0.0049L},       {-1.0L, -0.9951L},    {2.675L, 2.675L},
    {12.34567L, 12.3457L}, {0.00999L, 0.0149L},  // rounds to a whole hundredth, then nudged
    {-100.5L, -100.4951L},                        // negative amounts are nudged towards zero
    {0.03125L, 0.0312L},                          // 312.5: the even neighbour is below
    {0.09375L, 0.0938L},                          // 937.5: the even neighbour is above
    {0.015625L, 0.0156L},                         // 156.25
    {1234567.89L, 1234567.8949L},
};

class NormalizeAmountTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeAmountTest, RoundsToFourDecimalsAndNudgesWholeHundredths) {
  const NormalizeCase& c = GetParam();
  EXPECT_EQ(NormalizeAmount(c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(NormalizeCases, NormalizeAmountTest, ::testing::ValuesIn(kNormalizeCases));

TEST(NormalizeAmount, RaisesInsteadOfWrappingAround) {
  // 922337203685477.58 is 9223372036854775800 ten-thousandths: adding 49 would
  // pass the largest int64. Two units of the last place lower the amount is
  // ...799 ten-thousandths and needs no nudge.
  const long double largest = 922337203685477.58L;
  EXPECT_THROW(NormalizeAmount(largest), Exception);
  const long double below = std::nextafter(std::nextafter(largest, 0.0L), 0.0L);
  EXPECT_EQ(NormalizeAmount(below), 922337203685477.5799L);

  EXPECT_THROW(NormalizeAmount(1e300L), Exception);
  EXPECT_THROW(NormalizeAmount(std::numeric_limits<long double>::quiet_NaN()), Exception);
}

}  // namespace
}  // namespace velnor
