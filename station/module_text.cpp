// SPDX-License-Identifier: MIT
#include "station/module_text.h"

#include "station/errors.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::station {

std::string InputText(std::string_view utf8, std::string_view what) {
  try {
    return Utf8ToCp1251(utf8);
  } catch (const Exception& e) {
    // The converter's message is CP1251, so it is converted back and prefixed with what, which
    // keeps the UsageError wholly UTF-8.
    throw UsageError(std::string(what) + ": " + Cp1251ToUtf8(e.what()));
  }
}

}  // namespace velnor::station
