// SPDX-License-Identifier: MIT
// The module's values as statement parameters.
#pragma once

#include "sql/value.h"
#include "velnor7/variant.h"

namespace velnor::sql {

// Unassigned and Null are NULL; a Boolean is 1 or 0; integers stay integers;
// Double, Date and Currency are floats; text goes from CP1251 to UTF-8. An
// array raises velnor::Exception naming its type.
Value ParameterOf(const Variant& value);

}  // namespace velnor::sql
