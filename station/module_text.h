// SPDX-License-Identifier: MIT
// Text at the module boundary: velnor-host speaks UTF-8, the module CP1251.
#pragma once

#include <string>
#include <string_view>

namespace velnor::station {

// CP1251 of operator input; text outside CP1251 is a UsageError naming `what`.
std::string InputText(std::string_view utf8, std::string_view what);

}  // namespace velnor::station
