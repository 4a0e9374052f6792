// SPDX-License-Identifier: MIT
// The source of "now" for the module, so tests can inject a moment.
#pragma once

#include "velnor7/datetime.h"

namespace velnor::platform {

class Clock {
public:
  virtual ~Clock() = default;
  virtual TDateTime Now() const = 0;  // local date and time
};

// The local clock (TZ honoured).
const Clock& SystemClock();

// A clock that shows a set moment until it is set again.
class FixedClock : public Clock {
public:
  explicit FixedClock(TDateTime now = 0) : now_(now) {}
  TDateTime Now() const override { return now_; }
  void Set(TDateTime now) { now_ = now; }

private:
  TDateTime now_;
};

}  // namespace velnor::platform
