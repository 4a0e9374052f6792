// SPDX-License-Identifier: MIT
#include "office/station_code.h"

#include <algorithm>

namespace velnor::office {

// Accepts only the ASCII bytes a-z, 0-9 and _, checked one by one, so an upper-case or non-ASCII
// code fails, as do empty text and text over 32 bytes.
std::optional<StationCode> StationCode::Parse(const std::string& text) {
  const bool fits = !text.empty() && text.size() <= 32 &&
                    std::all_of(text.begin(), text.end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                    });
  if (!fits) return std::nullopt;
  return StationCode(text);
}

}  // namespace velnor::office
