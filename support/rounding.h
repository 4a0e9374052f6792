// SPDX-License-Identifier: MIT
// Decimal rounding of amounts, prices and percentages, in 80-bit arithmetic.
// The exact sequence of operations is part of the contract: the results reach
// the host's till.
#pragma once

#include <cstdint>

namespace velnor {

// `value` to `digits` decimals (0 or more): multiplied by 10 `digits` times,
// the bias 0.5000000001 added, truncated toward zero to 64 bits, divided by
// 10 `digits` times. Halves go up (a value stored a hair below the half too);
// negative values move towards zero. Raises when the scaled value does not
// fit in 64 bits.
long double RoundN(int8_t digits, long double value);

// A money amount brought to four decimals; one with at most two decimals is
// nudged up by 0.0049 (100 -> 100.0049, 100.555 stays).
long double NormalizeAmount(long double value);

}  // namespace velnor
