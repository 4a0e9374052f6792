// SPDX-License-Identifier: MIT
// Time-of-day comparison and the weekday bits of the rules.
#pragma once

#include <cstdint>

#include "velnor7/datetime.h"

namespace velnor {

// The order of two times of day by hour and minute.
enum class TimeOrder : uint8_t {
  kSame = 0,     // the same hour and minute
  kEarlier = 1,  // the first is earlier
  kLater = 2,    // the first is later
};

// The order of A against B. Seconds and the date do not count (23:59:00 and
// 23:59:59 are kSame).
TimeOrder CompareTime(TDateTime a, TDateTime b);

// Whether a rule's daily window is the whole day as the dialogs show it: it
// begins at exactly 00:00 and ends at exactly 23:59 or 23:59:59 (the end the
// rule editor stores for a rule valid all day).
bool IsAllDay(TDateTime begin, TDateTime end);

// Every weekday, as a rule stores it (bit 0x80 belongs to no weekday).
inline constexpr uint8_t kAllWeekdays = 255;
// The seven bits that stand for weekdays.
inline constexpr uint8_t kWeekdayBits = 0x7F;

// The bit of a weekday number (1 = Sunday ... 7 = Saturday) in a rule's
// weekday set: Monday 0x01 ... Saturday 0x20, Sunday 0x40. 0 for other numbers.
uint8_t WeekdayBit(int dayOfWeek);

}  // namespace velnor
