#include "station/registry_reader.h"

#include <cstdint>
#include <cstring>
#include <map>

#include <sqlite3.h>

#include "sqlite/connection.h"
#include "velnor7/cp1251.h"

namespace velnor::station {

namespace {

constexpr const char* kModuleKey = "SOFTWARE\\Kestrelsoft\\AZS";
constexpr int64_t kRegBinary = 3;

struct StoredValue {
  int64_t type = 0;
  std::string data;
};

std::optional<double> Total(const std::map<std::string, StoredValue>& values,
                            const std::string& name) {
  const auto found = values.find(UpperCp1251(name));
  if (found == values.end() || found->second.type != kRegBinary ||
      found->second.data.size() != sizeof(double))
    return std::nullopt;
  double total = 0;
  std::memcpy(&total, found->second.data.data(), sizeof total);  // little-endian, as stored
  return total;
}

}  // namespace

std::vector<SaleTotal> ReadSaleTotals(const std::filesystem::path& registry) {
  if (!std::filesystem::exists(registry)) return {};
  sqlite::Connection db("Registry store", registry, SQLITE_OPEN_READONLY);
  // Value and key names are CP1251 blobs; the store matches them by their
  // upper-case fold, as the registry matches names.
  sqlite::Statement st(db,
                     "SELECT v.name, v.type, v.data FROM registry_values v"
                     " JOIN registry_keys k ON k.id = v.key_id"
                     " WHERE k.folded_path = ? ORDER BY v.id",
                     "cannot read the sale totals");
  st.BindBlob(1, UpperCp1251(kModuleKey));
  std::vector<std::string> names;
  std::map<std::string, StoredValue> values;  // by folded name
  while (st.Step()) {
    names.push_back(st.ColumnBytes(0));
    values[UpperCp1251(names.back())] = {st.ColumnInt64(1), st.ColumnBytes(2)};
  }
  std::vector<SaleTotal> totals;
  for (const std::string& name : names) {
    if (!name.starts_with("BS_") || !name.ends_with("A")) continue;
    SaleTotal total;
    total.stem = name.substr(0, name.size() - 1);
    total.sold = Total(values, name);
    total.bonus = Total(values, total.stem + "B");
    total.money = Total(values, total.stem + "C");
    totals.push_back(std::move(total));
  }
  return totals;
}

}  // namespace velnor::station
