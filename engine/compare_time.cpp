// SPDX-License-Identifier: MIT
#include "engine/compare_time.h"

namespace velnor {

TimeOrder CompareTime(TDateTime a, TDateTime b) {
  const TimeParts ta = DecodeTime(a);
  const TimeParts tb = DecodeTime(b);
  // Minutes since midnight, 0 to 1439 (13:05 gives 785), so seconds never affect the order.
  const int ma = ta.hour * 60 + ta.minute;
  const int mb = tb.hour * 60 + tb.minute;
  if (ma < mb) return TimeOrder::kEarlier;
  if (ma > mb) return TimeOrder::kLater;
  return TimeOrder::kSame;
}

bool IsAllDay(TDateTime begin, TDateTime end) {
  // Exact equality, unlike CompareTime: a begin of 00:00:30 or an end of 23:58 is not the whole
  // day.
  return begin == EncodeTime(0, 0, 0) &&
         (end == EncodeTime(23, 59, 0) || end == EncodeTime(23, 59, 59));
}

uint8_t WeekdayBit(int dayOfWeek) {
  static constexpr uint8_t kBits[] = {0x40, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
  // Numbers outside 1..7 give 0 instead of indexing past the table.
  return dayOfWeek >= 1 && dayOfWeek <= 7 ? kBits[dayOfWeek - 1] : 0;
}

}  // namespace velnor
