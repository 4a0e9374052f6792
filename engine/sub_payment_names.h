// The sub-payment names (contractors, contracts) of a payment type as the
// host database keeps them, for the dialogs when the host is not asked.
#pragma once

#include <cstdint>

#include "velnor7/variant.h"

namespace velnor {

// An array 0..n-1 of the names for a payment code of base 4 (contractors not
// deleted) or base 8 (contracts), in the database's order; an empty array for
// other codes or when there are none. Database failures raise.
Variant LoadSubPaymentNames(int32_t code);

}  // namespace velnor
