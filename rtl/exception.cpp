// SPDX-License-Identifier: MIT
#include "velnor7/exception.h"

namespace velnor {

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

// Defined here so the type's identity lives in the runtime library alone.
Exception::~Exception() = default;

}  // namespace velnor
