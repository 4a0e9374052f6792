// SPDX-License-Identifier: MIT
// The office's own failures: velnor::Exception, whose message is CP1251 text
// like every message of the database adapters.
#pragma once

#include <string>

namespace velnor::office {

// Raises velnor::Exception with the UTF-8 message `text`.
[[noreturn]] void Raise(const std::string& text);

}  // namespace velnor::office
