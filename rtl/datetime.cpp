// SPDX-License-Identifier: MIT
#include "velnor7/datetime.h"

#include <sys/time.h>

#include <cmath>
#include <ctime>
#include <string>

#include "velnor7/exception.h"

namespace velnor {
namespace {

// This is 24 * 60 * 60 * 1000 milliseconds.
constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a day number

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1..12. EncodeDate tests the month before calling this, and its || stops
  // there, so kDays is never indexed out of range.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so the leap day falls last in its year and January and February
  // belong to the year before. Tracing 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080,
  // and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateParts CivilFromDays(int64_t z) {
  z += 719468;
  // C++ division truncates toward zero, so for negative counts the floor is taken by hand. An era
  // is 400 years, which is 146097 days.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DateParts parts;
  parts.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  parts.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  parts.year = static_cast<int>(yoe + era * 400 + (parts.month <= 2));
  return parts;
}

// Whole days and milliseconds of the day. The time of day is the absolute
// fraction, so -1.25 is day -1 at 06:00; milliseconds are rounded, carrying
// into the day.
struct Split {
  int64_t day;
  int64_t ms;
};

// The 3.0e6 bound keeps the day and the rounded milliseconds well inside int64. For the carry:
// 0.9999999999 rounds to 86400000 ms, so it becomes day 1 at 00:00:00.000, while a negative value
// carries to the day below.
Split SplitValue(TDateTime value) {
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
    throw Exception("Invalid date-time value " + std::to_string(value));
  Split split{static_cast<int64_t>(std::trunc(value)), 0};
  split.ms = std::llround(std::fabs(value - static_cast<double>(split.day)) * kMsPerDay);
  if (split.ms >= kMsPerDay) {
    split.ms -= kMsPerDay;
    split.day += value >= 0 ? 1 : -1;
  }
  return split;
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    throw Exception("Invalid date " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                    std::to_string(day));
  // EncodeDate(1970, 1, 1) is 0 + 25569.
  return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixEpochDay);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      msec < 0 || msec > 999)
    throw Exception("Invalid time " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                    std::to_string(second) + "." + std::to_string(msec));
  // The time is summed in whole milliseconds and divided once: 12:00:00.000 is 43200000 / 86400000
  // = 0.5.
  return static_cast<TDateTime>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMsPerDay;
}

DateParts DecodeDate(TDateTime value) {
  return CivilFromDays(SplitValue(value).day - kUnixEpochDay);
}

TimeParts DecodeTime(TDateTime value) {
  const int64_t ms = SplitValue(value).ms;
  TimeParts parts;
  parts.hour = static_cast<int>(ms / 3600000);
  parts.minute = static_cast<int>(ms / 60000 % 60);
  parts.second = static_cast<int>(ms / 1000 % 60);
  parts.msec = static_cast<int>(ms % 1000);
  return parts;
}

TDateTime DateOf(TDateTime value) { return static_cast<TDateTime>(SplitValue(value).day); }

TDateTime TimeOf(TDateTime value) {
  return static_cast<TDateTime>(SplitValue(value).ms) / kMsPerDay;
}

int DayOfWeek(TDateTime value) {
  // Day 0, 1899-12-30, was a Saturday.
  const int w = static_cast<int>(((SplitValue(value).day % 7) + 7) % 7);
  // C++ % is negative for days before day 0, hence the + 7 and second % 7. Saturday's 0 becomes 7,
  // so day 1, a Sunday, is 1, and the week runs 1 to 7 from Sunday.
  return w == 0 ? 7 : w;
}

TDateTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // localtime_r may report second 60, which EncodeTime would reject, so it is clamped to 59. The
  // milliseconds come from the same clock reading as the seconds.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                    static_cast<int>(now.tv_nsec / 1000000));
}

}  // namespace velnor
