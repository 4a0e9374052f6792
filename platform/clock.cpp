// SPDX-License-Identifier: MIT
#include "platform/clock.h"

namespace velnor::platform {
namespace {

class LocalClock : public Clock {
public:
  TDateTime Now() const override { return LocalNow(); }
};

}  // namespace

// A function-local static, built once on the first call and shared by every caller for the rest of
// the program.
const Clock& SystemClock() {
  static const LocalClock clock;
  return clock;
}

}  // namespace velnor::platform
