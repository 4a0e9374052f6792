// SPDX-License-Identifier: MIT
#include "velnor7/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// Day 0 is 1899-12-30, so 1899-12-31 is day 1 and 1900-01-01 is day 2; the time is the fraction of
// the day, for example 06:00 is 6/24 = 0.25.
TEST(DateTimeTest, DayNumbersOfTheRuntime) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(2026, 12, 12), 46368);
  EXPECT_EQ(EncodeTime(12, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0), 0.25);
}

TEST(DateTimeTest, DecodeRoundTripsThroughLeapDays) {
  for (auto [y, m, d] : {std::tuple{2024, 2, 29}, {2000, 2, 29}, {1900, 3, 1}, {2026, 12, 31},
                         {1899, 12, 30}, {9999, 12, 31}}) {
    // Adding 23:59:59.999 puts the value a millisecond before midnight, which must still decode to
    // the same day and must not roll over.
    const DateParts parts = DecodeDate(EncodeDate(y, m, d) + EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(parts.year, y);
    EXPECT_EQ(parts.month, m);
    EXPECT_EQ(parts.day, d);
  }
  const TimeParts t = DecodeTime(EncodeDate(2026, 3, 8) + EncodeTime(17, 45, 10, 250));
  EXPECT_EQ(t.hour, 17);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 10);
  EXPECT_EQ(t.msec, 250);
}

TEST(DateTimeTest, ImpossibleDatesAndTimesRaise) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), Exception);
  EXPECT_THROW(EncodeDate(2026, 13, 1), Exception);
  EXPECT_THROW(EncodeDate(2026, 4, 31), Exception);
  EXPECT_THROW(EncodeTime(24, 0, 0), Exception);
  EXPECT_THROW(EncodeTime(10, 60, 0), Exception);
  // A day number this large lies past any encodable year, so decoding raises instead of producing
  // a garbage date.
  EXPECT_THROW(DecodeDate(1e300), Exception);
}

TEST(DateTimeTest, WeekdayOneIsSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);  // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2);  // Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12) + 0.99), 7);  // Saturday evening
  // Day 0 is a Saturday, and Saturday is 7 in this numbering.
  EXPECT_EQ(DayOfWeek(0), 7);                          // 1899-12-30 was a Saturday
}

TEST(DateTimeTest, DateAndTimeParts) {
  const TDateTime moment = EncodeDate(2026, 12, 12) + EncodeTime(6, 0, 0);
  EXPECT_EQ(DateOf(moment), EncodeDate(2026, 12, 12));
  EXPECT_EQ(TimeOf(moment), 0.25);
  // Negative values keep their integer part as the day and the size of their fraction as the time:
  // -1.25 is day -1, not day -2, at 0.25.
  EXPECT_EQ(DateOf(-1.25), -1);  // the runtime's negative values: day -1 at 06:00
  EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(DateTimeTest, LocalNowHonoursTheTimeZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // tzset must follow each change of TZ so that LocalNow sees it; the old value is restored
  // afterwards so that later tests run in the original zone.
  setenv("TZ", "UTC", 1);
  tzset();
  const TDateTime utc = LocalNow();
  // In POSIX TZ syntax a negative offset means east of UTC, so LocalNow should be three hours
  // later.
  setenv("TZ", "UTC-3", 1);  // three hours east of UTC
  tzset();
  const TDateTime east = LocalNow();
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
  // Converting the day fractions to hours, a tolerance of 0.01 hours, which is 36 seconds, covers
  // the time between the two calls.
  EXPECT_NEAR((east - utc) * 24, 3.0, 0.01);
}

}  // namespace
}  // namespace velnor
