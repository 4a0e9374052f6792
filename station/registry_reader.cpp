// SPDX-License-Identifier: MIT
#include "station/registry_reader.h"

#include "engine/record_name.h"
#include "engine/record_values.h"
#include "platform/registry.h"

namespace velnor::station {

std::vector<SaleTotal> ReadSaleTotals(const std::filesystem::path& registry) {
  // A missing store yields an empty list before the platform store is opened at all.
  if (!std::filesystem::exists(registry)) return {};
  const auto key = platform::OpenSqliteRegistry(registry)->OpenKey(kModuleRegistryKey);
  std::vector<SaleTotal> totals;
  for (StoredRecord& record : StoredRecords(key->ReadAll()))
    totals.push_back({std::move(record.stem), record.sold, record.discountLitres, record.money});
  return totals;
}

}  // namespace velnor::station
