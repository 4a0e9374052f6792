// SPDX-License-Identifier: MIT
// The values of the sale total records as the registry store holds them
// (names in engine/record_name.h): each an 8-byte little-endian double of
// type REG_BINARY.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace velnor {

// A record's three totals.
struct SaleTotals {
  double sold = 0;
  double discountLitres = 0;
  double money = 0;
};

// The total a value holds; nullopt for no value and for one of another type
// or size.
std::optional<double> TotalOf(const std::optional<platform::RegistryValue>& value);
platform::RegistryValue TotalValue(double value);

// A record among a key's values: its three totals, each nullopt when its
// value is missing or malformed.
struct StoredRecord {
  std::string stem;  // the value names without their final letter, as stored
  std::optional<double> sold, discountLitres, money;
};

// The records among `values` (a key's values as RegistryValues::ReadAll lists
// them), in the order their "A" values were created. The "B" and "C" values
// are found as the registry finds names, without regard to case; names
// outside the record grammar are passed over.
std::vector<StoredRecord> StoredRecords(
    const std::vector<std::pair<std::string, platform::RegistryValue>>& values);

}  // namespace velnor
