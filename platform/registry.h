// The registry key store: named keys holding typed values, kept in one SQLite
// file (WAL journal, durable commits). Value names are case-insensitive as in
// the registry (Latin and Cyrillic letters) and listed in creation order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velnor::platform {

inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;

struct RegistryValue {
  uint32_t type = kRegBinary;
  std::string data;  // raw bytes
  bool operator==(const RegistryValue&) const = default;
};

// An open key. Failures raise velnor::Exception.
class RegistryKey {
public:
  virtual ~RegistryKey() = default;
  // Value names in creation order (a replaced value keeps its place).
  virtual std::vector<std::string> ValueNames() = 0;
  virtual std::optional<RegistryValue> Read(std::string_view name) = 0;
  // Creates or replaces one value.
  virtual void Write(std::string_view name, const RegistryValue& value) = 0;
  // Writes all values in one transaction: afterwards all or none are stored.
  virtual void WriteBatch(const std::vector<std::pair<std::string, RegistryValue>>& values) = 0;
  // False when there was no such value.
  virtual bool Delete(std::string_view name) = 0;
  // Deletes all the values in one transaction (missing ones are no error):
  // afterwards all or none are gone.
  virtual void DeleteBatch(const std::vector<std::string>& names) = 0;
};

class RegistryStore {
public:
  virtual ~RegistryStore() = default;
  // Opens the key of that path (e.g. "SOFTWARE\\Kestrelsoft\\AZS", names
  // case-insensitive), creating it when missing.
  virtual std::unique_ptr<RegistryKey> OpenKey(std::string_view path) = 0;
};

// The store in a SQLite file, created when missing.
std::unique_ptr<RegistryStore> OpenSqliteRegistry(const std::filesystem::path& file);
// A store in memory, for tests.
std::unique_ptr<RegistryStore> NewMemoryRegistry();

}  // namespace velnor::platform
