// SPDX-License-Identifier: MIT
#include "engine/record_values.h"

#include <cstring>
#include <unordered_map>

#include "engine/record_name.h"
#include "velnor7/cp1251.h"

namespace velnor {

std::optional<double> TotalOf(const std::optional<platform::RegistryValue>& value) {
  // Only a REG_BINARY value of exactly eight bytes is read as a total. A missing value, or one of
  // another type or size, gives nullopt instead of a partial number.
  if (!value || value->type != platform::kRegBinary || value->data.size() != sizeof(double))
    return std::nullopt;
  double number = 0;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

platform::RegistryValue TotalValue(double value) {
  // Stores the double's bytes in host order through a byte copy, the inverse of the memcpy in
  // TotalOf.
  platform::RegistryValue stored;
  stored.type = platform::kRegBinary;
  stored.data.assign(reinterpret_cast<const char*>(&value), sizeof value);
  return stored;
}

std::vector<StoredRecord> StoredRecords(
    const std::vector<std::pair<std::string, platform::RegistryValue>>& values) {
  // Keys are the CP1251 upper-case forms, so the "B" and "C" lookups ignore case. When two names
  // fold alike, emplace keeps the first one listed.
  std::unordered_map<std::string, const platform::RegistryValue*> byName;  // folded
  for (const auto& [name, value] : values) byName.emplace(UpperCp1251(name), &value);
  const auto total = [&byName](const std::string& name) {
    const auto found = byName.find(UpperCp1251(name));
    return TotalOf(found == byName.end() ? std::nullopt : std::optional(*found->second));
  };
  std::vector<StoredRecord> records;
  // Walking `values` rather than the map keeps the listed order of the "A" values; each stem is
  // then looked up with its "B" and "C" letters.
  for (const auto& [name, value] : values) {
    if (!IsRecordName(name)) continue;
    const std::string stem = RecordStemOf(name);
    records.push_back({stem, TotalOf(value), total(stem + kDiscountLitresValue),
                       total(stem + kMoneyValue)});
  }
  return records;
}

}  // namespace velnor
