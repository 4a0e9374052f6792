// SPDX-License-Identifier: MIT
// The module's sale totals, read straight from its registry store
// (registry.db) through the platform's store: no export lists them. A total
// is three values named and held as engine/record_name.h and
// engine/record_values.h say.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velnor::station {

struct SaleTotal {
  std::string stem;  // CP1251 value name without its final letter
  // Litres, discount litres, money; nullopt when the value is missing or is
  // not an 8-byte binary value.
  std::optional<double> sold, bonus, money;
};

// The totals in the order the registry created their "A" values; none when
// the store does not exist yet.
std::vector<SaleTotal> ReadSaleTotals(const std::filesystem::path& registry);

}  // namespace velnor::station
