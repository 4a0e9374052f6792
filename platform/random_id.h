// SPDX-License-Identifier: MIT
// Identifiers no other process or machine makes: 128 bits from the system's
// random source.
#pragma once

#include <string>

namespace velnor::platform {

// 32 lower-case hex digits. Raises velnor::Exception when the system gives
// no random bytes.
std::string RandomId128();

}  // namespace velnor::platform
