// Text at the module boundary: velnor-host speaks UTF-8, the module CP1251.
#pragma once

#include <string>
#include <string_view>

namespace velnor::station {

// CP1251 of operator input; text outside CP1251 is a UsageError naming `what`.
std::string InputText(std::string_view utf8, std::string_view what);

// CP1251 for a message of a velnor::Exception: a character outside CP1251
// becomes "?", so that reporting a failure never fails itself.
std::string MessageText(std::string_view utf8);

}  // namespace velnor::station
