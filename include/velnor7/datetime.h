// SPDX-License-Identifier: MIT
// Date-time values of the runtime: days since 1899-12-30 as a double, the whole
// part the day and the fraction the time of day.
#pragma once

#include "velnor7/api.h"

namespace velnor {

using TDateTime = double;

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, msec = 0;
};

// Raise Exception for an impossible date or time.
VELNOR_RTL_API TDateTime EncodeDate(int year, int month, int day);
VELNOR_RTL_API TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
VELNOR_RTL_API DateParts DecodeDate(TDateTime value);
VELNOR_RTL_API TimeParts DecodeTime(TDateTime value);

// The whole days and the time-of-day part; a negative value keeps its sign in
// the day part only, as the runtime does.
VELNOR_RTL_API TDateTime DateOf(TDateTime value);
VELNOR_RTL_API TDateTime TimeOf(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
VELNOR_RTL_API int DayOfWeek(TDateTime value);

// Local date and time (TZ honoured), to the millisecond.
VELNOR_RTL_API TDateTime LocalNow();

}  // namespace velnor
