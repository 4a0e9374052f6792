// SPDX-License-Identifier: MIT
// The module's registry store read from outside, as an administrator would
// with the sqlite3 tool: the values under every key, with their names in
// CP1251, in creation order. Used to see the sale total records ("BS_...").
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velnor::hosttest {

struct RegistryEntry {
  std::string name;  // CP1251
  uint32_t type = 0;
  std::string data;  // raw bytes
};

// Every value of the store; none when the file does not exist.
std::vector<RegistryEntry> ReadRegistryStore(const std::filesystem::path& store);

// The three totals of a sale record; nullopt for a value that is missing or
// not an 8-byte REG_BINARY double.
struct RecordTotals {
  std::optional<double> sold, discountLitres, money;  // the values "A", "B", "C"
};
// `stem` is the record name without its last letter, e.g. "BS_0_A92_0__False_".
RecordTotals ReadRecord(const std::filesystem::path& store, const std::string& stem);
// The names of the sale record values ("BS_..."), in creation order.
std::vector<std::string> RecordValueNames(const std::filesystem::path& store);

// Removes one value by its exact name.
void DeleteRegistryValue(const std::filesystem::path& store, const std::string& name);

}  // namespace velnor::hosttest
