// SPDX-License-Identifier: MIT
// The registry key store: named keys holding typed values, kept in one SQLite
// file (WAL journal, durable commits). Value names are case-insensitive as in
// the registry (Latin and Cyrillic letters) and listed in creation order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

// A key's values: what can be read and written of them. Failures raise
// velnor::Exception naming the store.
class RegistryValues {
public:
  virtual ~RegistryValues() = default;
  // Value names in creation order (a replaced value keeps its place).
  virtual std::vector<std::string> ValueNames() = 0;
  // Every value with its name, in creation order: one read for a caller
  // that needs most of the key.
  virtual std::vector<std::pair<std::string, RegistryValue>> ReadAll() = 0;
  virtual std::optional<RegistryValue> Read(std::string_view name) = 0;
  // Creates or replaces one value.
  virtual void Write(std::string_view name, const RegistryValue& value) = 0;
  // False when there was no such value.
  virtual bool Delete(std::string_view name) = 0;
};

// An open key. Each call of the RegistryValues functions on the key itself
// is atomic on its own; Update makes several calls one atomic change.
class RegistryKey : public RegistryValues {
public:
  std::vector<std::string> ValueNames() final { return Values().ValueNames(); }
  std::vector<std::pair<std::string, RegistryValue>> ReadAll() final { return Values().ReadAll(); }
  std::optional<RegistryValue> Read(std::string_view name) final { return Values().Read(name); }
  void Write(std::string_view name, const RegistryValue& value) final { Values().Write(name, value); }
  bool Delete(std::string_view name) final { return Values().Delete(name); }

  // Runs `change` in one write transaction of the store: no other process
  // or key writes between its reads and its writes, and afterwards either
  // all of its writes are stored (durably) or, when `change` or the commit
  // raises, none. Waits for another process's transaction up to the store's
  // busy timeout (several seconds), then raises naming the store. `change`
  // must use only the values it is given, and must not nest another Update.
  virtual void Update(const std::function<void(RegistryValues& values)>& change) = 0;

  // Writes all values in one Update (a later duplicate name wins).
  void WriteBatch(const std::vector<std::pair<std::string, RegistryValue>>& values);
  // Deletes all the named values in one Update; missing ones are no error.
  void DeleteBatch(const std::vector<std::string>& names);

protected:
  // The key's values outside any Update: each call stands alone.
  virtual RegistryValues& Values() = 0;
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
