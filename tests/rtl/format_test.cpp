// SPDX-License-Identifier: MIT
#include "velnor7/format.h"

#include <gtest/gtest.h>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// %n groups the integer part in threes with a 0xA0 separator byte, as 1000 shows, while %f never
// groups; %% yields a literal percent sign.
TEST(FormatTest, TheModulesPatterns) {
  EXPECT_EQ(Format("%3.2n = %3.2n%%", {1.0L, 5.0L}), "1.00 = 5.00%");
  EXPECT_EQ(Format("%3.2n = %3.2np.", {10.0L, 1.5L}), "10.00 = 1.50p.");
  EXPECT_EQ(Format("%3.2n = %3.2n", {1000.0L, 2.0L}), "1\xA0" "000.00 = 2.00");
  EXPECT_EQ(Format("%2.2f %s", {5.0L, "%"}), "5.00 %");
  EXPECT_EQ(Format("%2.2f л.", {1.5L}), "1.50 л.");
  EXPECT_EQ(Format("%1.1f", {5.0L}), "5.0");
  // 2.5 with no decimals gives 3: halves round away from zero, not to even.
  EXPECT_EQ(Format("%1.0f", {2.5L}), "3");
  EXPECT_EQ(Format("%s [%s] %s", {"06.12 17:45:10", "", "msg"}), "06.12 17:45:10 [] msg");
  // A width pads on the left with blanks ("7" becomes " 7"); "-" pads on the right instead, and a
  // precision on %d pads with zeros (7 becomes "007").
  EXPECT_EQ(Format("%2d.%2d", {7, 11}), " 7.11");
  EXPECT_EQ(Format("%-4d|%.3d", {5, 7}), "5   |007");
  EXPECT_EQ(Format("%d", {-42}), "-42");
}

// Arguments must match their conversion in kind and number; an unknown conversion letter and a
// specification cut off before its letter raise as well.
TEST(FormatTest, MismatchedOrMissingArgumentsRaise) {
  EXPECT_THROW(Format("%d", {1.5L}), Exception);
  EXPECT_THROW(Format("%s", {3}), Exception);
  EXPECT_THROW(Format("%f %f", {1.0L}), Exception);
  EXPECT_THROW(Format("%q", {1}), Exception);
  EXPECT_THROW(Format("%5", {1}), Exception);
}

TEST(FormatDateTimeTest, PatternsOfTheLogAndTheTestDialog) {
  const TDateTime moment = EncodeDate(2026, 12, 6) + EncodeTime(17, 45, 10);
  // "mm" right after "hh" means minutes, so the first "mm" here is the month and the second the
  // minutes; "nn" is minutes anywhere.
  EXPECT_EQ(FormatDateTime("dd.mm hh:mm:ss", moment), "06.12 17:45:10");
  EXPECT_EQ(FormatDateTime("dd.mm hh:nn:ss", moment), "06.12 17:45:10");
  EXPECT_EQ(FormatDateTime("hh:nn dd.mm.yyyy", moment), "17:45 06.12.2026");
  // Single letters drop leading zeros and "yy" keeps only the last two digits of the year.
  EXPECT_EQ(FormatDateTime("d.m.yy", EncodeDate(2005, 3, 8)), "8.3.05");
}

TEST(LongTimeTest, WritesHoursWithoutLeadingZero) {
  EXPECT_EQ(FormatLongTime(EncodeTime(9, 30, 0)), "9:30:00");
  EXPECT_EQ(FormatLongTime(0), "0:00:00");
  EXPECT_EQ(FormatLongTime(EncodeTime(23, 59, 59)), "23:59:59");
  // Only the time of day is written: the date part of the value is ignored.
  EXPECT_EQ(FormatLongTime(EncodeDate(2026, 1, 1) + EncodeTime(22, 0, 0)), "22:00:00");
}

// Seconds are optional and surrounding blanks are skipped; hours must be 0 to 23, minutes and
// seconds below 60, at most three fields are allowed, and hour fields too long to be an hour fail
// instead of overflowing.
TEST(LongTimeTest, ReadsHoursMinutesAndOptionalSeconds) {
  const struct {
    const char* text;
    bool ok;
    int h, m, s;
  } cases[] = {
      {"9:30:00", true, 9, 30, 0}, {"23:59", true, 23, 59, 0}, {" 0:00:00 ", true, 0, 0, 0},
      {"23:59:59", true, 23, 59, 59}, {"24:00", false, 0, 0, 0}, {"12", false, 0, 0, 0},
      {"12:60", false, 0, 0, 0}, {"1:2:3:4", false, 0, 0, 0}, {"ab:cd", false, 0, 0, 0},
      {"", false, 0, 0, 0}, {"12:", false, 0, 0, 0}, {"123:00", false, 0, 0, 0},
      {"99999999999:00", false, 0, 0, 0}, {"08555555555:00:00", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The -1 is only a placeholder; the value is checked solely when parsing succeeds.
    TDateTime value = -1;
    EXPECT_EQ(TryStrToTime(c.text, value), c.ok) << c.text;
    if (c.ok) {
      // Comparing the formatted text checks the result to the second without demanding bit-equal
      // floating values.
      EXPECT_EQ(FormatLongTime(value), FormatLongTime(EncodeTime(c.h, c.m, c.s))) << c.text;
    }
  }
}

}  // namespace
}  // namespace velnor
