// SPDX-License-Identifier: MIT
// Whether a price goes to the till rounded to two decimals: yes unless the
// sale parameters are an array whose element 1 asks otherwise.
#pragma once

#include "velnor7/variant.h"

namespace velnor {

// True when `params` is Null, its upper bound is 0, or its element 1 equals
// False; decided in that order. Raises for parameters that are neither Null
// nor an array.
bool PriceIsRounded(const Variant& params);

}  // namespace velnor
