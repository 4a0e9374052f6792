// SPDX-License-Identifier: MIT
// A station's code in a chain of stations: the name the office knows the
// station by, carried by every bonus row its desks write. It is 1 to 32 of
// the characters a-z, 0-9 and "_", so that it can be part of the names of
// subscriptions and replication slots as it stands.
#pragma once

#include <optional>
#include <string>

namespace velnor::office {

class StationCode {
public:
  // The code `text` is, or nothing when it is none (kRule says why).
  static std::optional<StationCode> Parse(const std::string& text);

  const std::string& Text() const { return text_; }

  static constexpr const char* kRule = "a station code is 1 to 32 of a-z, 0-9 and _";

private:
  explicit StationCode(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace velnor::office
