// SPDX-License-Identifier: MIT
// Running the module at a chosen wall-clock time: the module judges a sale by
// the local clock (TZ honoured), so a TZ of a fixed offset that makes "now"
// read the wanted hour and minute (30 seconds into it, for margin) puts the
// sale there. The date and weekday follow from that local date.
#pragma once

#include <optional>
#include <string>

#include "velnor7/datetime.h"

namespace velnor::hosttest {

class ScopedLocalTime {
public:
  // Sets TZ so that the local time reads hour:minute:30 now. A clock that
  // does not read so afterwards is a test failure.
  ScopedLocalTime(int hour, int minute);
  // Restores the previous TZ.
  ~ScopedLocalTime();
  ScopedLocalTime(const ScopedLocalTime&) = delete;
  ScopedLocalTime& operator=(const ScopedLocalTime&) = delete;

  // The local date and its weekday (1 = Sunday ... 7 = Saturday).
  DateParts Today() const;
  int DayOfWeekToday() const;

private:
  std::optional<std::string> previous_;
};

}  // namespace velnor::hosttest
