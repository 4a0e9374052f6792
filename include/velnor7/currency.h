// SPDX-License-Identifier: MIT
// Fixed-point money with four decimals, as the host's database keeps it.
#pragma once

#include <cstdint>

#include "velnor7/api.h"

namespace velnor {

class VELNOR_RTL_API Currency {
public:
  constexpr Currency() = default;
  static constexpr Currency FromScaled(int64_t scaled) { return Currency(scaled); }
  // Scales by 10000 and rounds to the nearest integer, halves to even.
  // Raises Exception when the value does not fit.
  static Currency FromDouble(long double value);

  constexpr int64_t Scaled() const { return scaled_; }
  long double ToDouble() const { return static_cast<long double>(scaled_) / 10000.0L; }

  Currency operator+(Currency other) const;
  constexpr bool operator==(const Currency&) const = default;

private:
  constexpr explicit Currency(int64_t scaled) : scaled_(scaled) {}
  int64_t scaled_ = 0;
};

}  // namespace velnor
