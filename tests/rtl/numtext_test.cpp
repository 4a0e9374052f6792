// SPDX-License-Identifier: MIT
#include "velnor7/numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// Pairs a value with the text FloatToStr must give in its default general form.
struct GeneralCase {
  long double value;
  const char* text;
};

// The default form keeps 15 significant digits and drops trailing zeros; from 1E15 up and below
// 0.00001 it switches to exponent form, which 1E15 and 1E-6 show on either side of the plain
// 999999999999999 and 0.00001.
TEST(FloatToStrTest, GeneralFormDropsZerosAndSwitchesToExponentAtTheLimits) {
  const GeneralCase cases[] = {
      {0.1L, "0.1"},
      {1.5L, "1.5"},
      {100, "100"},
      {0, "0"},
      {-2.5L, "-2.5"},
      {1e15L, "1E15"},
      {999999999999999.0L, "999999999999999"},
      {0.00001L, "0.00001"},
      {1e-6L, "1E-6"},
      {1.5e-6L, "1.5E-6"},
      {0.25L, "0.25"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},  // the double sum carries noise beyond 15 digits
      {123456.789L, "123456.789"},
      {9999999999999999.0L, "1E16"},  // rounding to 15 digits carries
  };
  // The value is streamed as a double only for the failure message.
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << static_cast<double>(c.value);
}

TEST(FloatToStrTest, TwentyOneDigitsShowTheWhole80BitValue) {
  // With 21 digits the 80-bit value shows its binary error: 2.675L lies just below 2.675 and 0.1L
  // just above 0.1.
  EXPECT_EQ(FloatToStr(2.675L, 21), "2.67499999999999999996");
  EXPECT_EQ(FloatToStr(0.1L, 21), "0.100000000000000000001");
  // Trailing zeros are dropped after rounding to 21 digits as well, so this quotient prints in
  // seven significant digits.
  EXPECT_EQ(FloatToStr(100.0049L / 50, 21), "2.000098");
}

TEST(FloatToStrTest, TheProcessLocaleDoesNotChangeTheText) {
  // A host (or Qt) may switch the process to a locale with a decimal comma.
  const char* chosen = setlocale(LC_NUMERIC, "ru_RU.UTF-8");
  if (!chosen) chosen = setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed";
  const std::string general = FloatToStr(1.5L);
  const std::string fixed = FormatFixed(2.25L, 1);
  long double parsed = 0;
  const bool ok = TryStrToFloat("0.5", parsed);
  // The locale is restored before any check, so no later test runs under a comma locale, whatever
  // the results.
  setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(general, "1.5");
  // 2.25 to one decimal gives 2.3, rounding half away from zero and not to even.
  EXPECT_EQ(fixed, "2.3");
  EXPECT_TRUE(ok);
  EXPECT_EQ(parsed, 0.5L);
}

TEST(FloatToStrTest, NonFiniteValuesHaveNames) {
  // Non-finite values get fixed names, with a sign only for negative infinity.
  EXPECT_EQ(FloatToStr(INFINITY), "INF");
  EXPECT_EQ(FloatToStr(-INFINITY), "-INF");
  EXPECT_EQ(FloatToStr(NAN), "NAN");
}

// Arguments of FormatFixed and the expected text: width is a minimum that pads with blanks on the
// left, and grouped inserts a separator every three integer digits.
struct FixedCase {
  long double value;
  int decimals;
  int width;
  bool grouped;
  const char* text;
};

// The long double and the double spelling of 2.675 round differently, so the result depends on the
// literal's type; a value that rounds to zero, such as -0.04 at one decimal, loses its minus sign.
TEST(FormatFixedTest, RoundsTheDecimalExpansionHalfAwayFromZero) {
  const FixedCase cases[] = {
      {2.25L, 1, 1, false, "2.3"},
      {2.675L, 2, 1, false, "2.68"},  // 80-bit 2.675 lies a hair below the half
      {2.675, 2, 1, false, "2.67"},   // the double 2.675 lies further below
      {-2.25L, 1, 1, false, "-2.3"},
      {0.5L, 0, 1, false, "1"},
      {1.5L, 0, 1, false, "2"},
      {2.5L, 0, 1, false, "3"},
      {-0.5L, 0, 1, false, "-1"},
      {-0.04L, 1, 1, false, "0.0"},  // rounds to zero: no sign
      {0.004L, 2, 1, false, "0.00"},
      {9.995L, 2, 1, false, "10.00"},
      {5, 2, 2, false, "5.00"},
      {1.5L, 2, 6, false, "  1.50"},
      {1234567.125L, 2, 3, true, "1\xA0" "234\xA0" "567.13"},
      {1000, 2, 3, true, "1\xA0" "000.00"},
      {999.999L, 2, 3, true, "1\xA0" "000.00"},
      {-1234.5L, 2, 3, true, "-1\xA0" "234.50"},
      {12.3L, 2, 3, true, "12.30"},
      {1e20L, 0, 1, false, "100000000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width, c.grouped), c.text)
        << static_cast<double>(c.value) << " with " << c.decimals;
}

// One parse case: the text, whether group separators are allowed, the expected success and the
// value read.
struct ParseCase {
  const char* text;
  bool grouping;
  bool ok;
  long double value;
};

// Only a point is accepted as the decimal separator, so "1,5" fails; trailing text such as "%" or
// a bare "e" fails the whole parse, and surrounding blanks are skipped.
TEST(TryStrToFloatTest, AcceptsOnlyThePointAndOptionalGroups) {
  const ParseCase cases[] = {
      {"1.5", false, true, 1.5L},
      {"  -2.25  ", false, true, -2.25L},
      {"+3", false, true, 3},
      {"1e3", false, true, 1000},
      {"1.5E-2", false, true, 0.015L},
      {".5", false, true, 0.5L},
      {"5.", false, true, 5},
      {"1,5", false, false, 0},
      {"", false, false, 0},
      {"   ", false, false, 0},
      {".", false, false, 0},
      {"1e", false, false, 0},
      {"abc", false, false, 0},
      {"5%", false, false, 0},
      {"1 000.00", false, false, 0},
      {"1 000.00", true, true, 1000},
      {"1\xA0" "000.00", true, true, 1000},
      {"1\xA0" "234\xA0" "567.13", true, true, 1234567.13L},
      {"12 34", true, false, 0},   // a group after the first must have three digits
      {"1234 567", true, false, 0},  // the first group has at most three digits
      {"1  000", true, false, 0},  // one separator between groups
      {"1 000 ", true, true, 1000},
      {"0.1", false, true, 0.1L},
      // Past the exact shortcut: the library reads the text without "+" and groups.
      {"+1e28", false, true, 1e28L},
      {"-1E28", false, true, -1e28L},
      {"+1 234 567 890 123 456 789 012", true, true, 1234567890123456789012.0L},
  };
  for (const auto& c : cases) {
    // The -99 sentinel shows whether a failed parse left the output untouched.
    long double value = -99;
    EXPECT_EQ(TryStrToFloat(c.text, value, c.grouping), c.ok) << c.text;
    // On failure the output stays untouched.
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

TEST(TryStrToFloatTest, ReadsTheSameValueTheGeneralFormWrote) {
  // The text is compared rather than the value because 15 digits cannot carry all 80 bits of a
  // value such as 1/3, though reading them must reproduce the same text.
  for (long double v : {0.1L, 2.675L, 1.0L / 3, 123456.789L, 1e-7L, 5e15L}) {
    long double back = 0;
    ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back));
    EXPECT_EQ(FloatToStr(back), FloatToStr(v));
  }
}

// Short numbers take an exact shortcut, longer ones the library: either way
// the value is the long double nearest to the decimal text, as strtold gives.
TEST(TryStrToFloatTest, GivesTheNearestLongDouble) {
  // The texts include digit strings too long for the exact shortcut and exponents at both
  // extremes, so both paths are compared against strtold.
  const char* const texts[] = {
      "0", "-0", "0.1", "0.3", "2.675", "-7.25e-5", "1.5E3", "1e27", "1e-27", "1e28", "1e-28",
      "123456789012345678.9", "9999999999999999999", "99999999999999999999", "0.000000000000000000001",
      "3.14159265358979323846264338", "4.9406564584124654e-324", "1.18973149535723176502e+4932",
  };
  for (const char* text : texts) {
    long double value = 0;
    ASSERT_TRUE(TryStrToFloat(text, value)) << text;
    const long double expected = std::strtold(text, nullptr);
    // Only the 10 bytes of the 80-bit value are compared, leaving out padding, and a byte
    // comparison tells -0 from 0, which == would not.
    EXPECT_EQ(std::memcmp(&value, &expected, 10), 0) << text;  // the sign of zero too
  }
}

TEST(StrToFloatTest, RaisesWithTheTextInTheMessage) {
  try {
    StrToFloat("1,5");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // The offending text is quoted as given, comma included.
    EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
  }
}

// Only optionally signed decimal digits with surrounding blanks parse: a fraction, a doubled sign,
// hex notation and a value beyond the range of int64_t all fail.
TEST(TryStrToIntTest, DecimalIntegersOnly) {
  const struct {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"255", true, 255}, {" -7 ", true, -7}, {"+12", true, 12},  {"1.0", false, 0},
      {"", false, 0},     {"+-1", false, 0},  {"0x10", false, 0}, {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    int64_t value = 0;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  EXPECT_THROW(StrToInt("x"), Exception);
}

}  // namespace
}  // namespace velnor
