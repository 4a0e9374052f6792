// SPDX-License-Identifier: MIT
// The station every fuzz target that needs a host runs against: the host
// payment list of a station (codes 0..13 and 104), its answers to the
// payment, fuel grade and sub-type requests, base prices and own prices, a
// host database with contracts, a temporary directory for files and a
// message box recorder in place of the screen. All text is CP1251, written
// as escapes so that the GCC and the clang builds see the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "support/host_context.h"
#include "support/payment_catalogue.h"
#include "temp_dir.h"

namespace velnor::fuzzing {

// Fuel grades the host sells: "А-92", "А-95", "ДТ", and "А_98" with a "_"
// that record names must resolve.
inline constexpr const char* kFuels[] = {"\xC0-92", "\xC0-95", "\xC4\xD2", "\xC0_98"};
// Sub-types of the statement (4, 104) and contract (8) payment types.
inline constexpr const char* kSubTypes[] = {"\xCE\xCE\xCE \xC0\xEB\xFC\xF4\xE0", "Beta_2", "Gamma"};

class Station {
public:
  // A target keeps one for its whole run: the constructor points
  // VELNOR_DB_AZS, which the contract import reads, at its host database.
  Station();
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // A file name in the station's directory, as the module takes names.
  std::string File(const char* name) const;

  testing::TempDir dir;
  HostContext host;          // the station's callbacks
  CPayment catalogue{host};  // asks `host` for the payment list
  platform::RecordingMessageBoxer boxes;
};

// Writes the bytes to a file; aborts when it cannot (the run is broken).
void WriteFile(const std::string& file, std::string_view bytes);

// A finding: the property `what` does not hold. Aborts, so that libFuzzer
// keeps the input.
[[noreturn]] void Fail(const char* target, const std::string& what);

// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace velnor::fuzzing
