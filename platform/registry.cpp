// SPDX-License-Identifier: MIT
#include "platform/registry.h"

namespace velnor::platform {

void RegistryKey::WriteBatch(const std::vector<std::pair<std::string, RegistryValue>>& values) {
  Update([&values](RegistryValues& key) {
    // Every write runs inside one Update, so the batch is stored whole or not at all.
    for (const auto& [name, value] : values) key.Write(name, value);
  });
}

void RegistryKey::DeleteBatch(const std::vector<std::string>& names) {
  Update([&names](RegistryValues& key) {
    // The result of Delete is ignored, so a name that is not present is skipped.
    for (const std::string& name : names) key.Delete(name);
  });
}

}  // namespace velnor::platform
