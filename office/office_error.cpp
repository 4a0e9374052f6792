// SPDX-License-Identifier: MIT
#include "office/office_error.h"

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::office {

// The text is converted to CP1251 before it is thrown, so callers pass UTF-8.
void Raise(const std::string& text) { throw Exception(MessageCp1251(text)); }

}  // namespace velnor::office
