// SPDX-License-Identifier: MIT
#include "host/local_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>

namespace velnor::hosttest {
namespace {

// Seconds in a day: the UTC time of day and the wanted offset are both reduced by it.
constexpr long kDay = 86400;

void SetZone(const std::optional<std::string>& zone) {
  if (zone) {
    setenv("TZ", zone->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// A POSIX TZ whose offset makes local time lead UTC by `leadSeconds`
// (positive offsets lie west of Greenwich, so the sign is reversed).
std::string FixedZone(long leadSeconds) {
  // A positive lead becomes a '-' offset. Example: a lead of 3 h gives "UTC-03:00:00", which POSIX
  // reads as three hours east of UTC.
  const char sign = leadSeconds > 0 ? '-' : '+';
  const long west = leadSeconds > 0 ? leadSeconds : -leadSeconds;
  char zone[32];
  std::snprintf(zone, sizeof zone, "UTC%c%02ld:%02ld:%02ld", sign, west / 3600, west / 60 % 60,
                west % 60);
  return zone;
}

}  // namespace

ScopedLocalTime::ScopedLocalTime(int hour, int minute) {
  if (const char* zone = getenv("TZ")) previous_ = zone;
  const long utc = static_cast<long>(time(nullptr) % kDay);
  // The lead is the wanted time of day, plus 30 s of margin, minus the UTC time of day, folded
  // into [-12 h, 12 h). Example: wanted 09:15 at 20:00:00 UTC gives 33330 - 72000 = -38670,
  // already in range, so TZ is UTC+10:44:30 and the local clock reads 09:15:30.
  long lead = (hour * 3600L + minute * 60L + 30) - utc;
  if (lead >= kDay / 2) lead -= kDay;
  if (lead < -kDay / 2) lead += kDay;
  SetZone(FixedZone(lead));
  // The local clock is read back through the module's own time functions, so a zone they do not
  // read as intended is reported.
  const TimeParts now = DecodeTime(LocalNow());
  if (now.hour != hour || now.minute != minute)
    ADD_FAILURE() << "TZ " << getenv("TZ") << " gives " << now.hour << ":" << now.minute
                  << " instead of " << hour << ":" << minute;
}

// An empty previous_ unsets TZ, and tzset makes the restored zone take effect.
ScopedLocalTime::~ScopedLocalTime() { SetZone(previous_); }

DateParts ScopedLocalTime::Today() const { return DecodeDate(LocalNow()); }

int ScopedLocalTime::DayOfWeekToday() const { return DayOfWeek(LocalNow()); }

}  // namespace velnor::hosttest
