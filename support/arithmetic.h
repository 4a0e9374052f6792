// SPDX-License-Identifier: MIT
// Guarded arithmetic for the amounts that reach the host's till.
#pragma once

#include <cmath>

namespace velnor {

// a / b, or 0 when b is 0 or the quotient is not finite: a zero price buys no
// litres and a zero volume grants no discount, and no infinity or NaN ever
// reaches the host or the sale totals.
inline long double DivideOrZero(long double a, long double b) {
  if (b == 0) return 0;
  const long double q = a / b;
  return std::isfinite(q) ? q : 0;
}

}  // namespace velnor
