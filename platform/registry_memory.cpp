// The registry store's semantics without a file: keys live as long as the
// store or any key opened from it.
#include <algorithm>
#include <map>

#include "platform/registry.h"
#include "velnor7/cp1251.h"

namespace velnor::platform {

namespace {

struct MemoryValue {
  std::string name;  // spelling of the first write
  std::string folded;
  RegistryValue value;
};

// Values in creation order.
using MemoryValues = std::vector<MemoryValue>;

class MemoryKey : public RegistryKey {
public:
  explicit MemoryKey(std::shared_ptr<MemoryValues> values) : values_(std::move(values)) {}

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    for (const MemoryValue& v : *values_) names.push_back(v.name);
    return names;
  }

  std::optional<RegistryValue> Read(std::string_view name) override {
    auto it = Find(name);
    if (it == values_->end()) return std::nullopt;
    return it->value;
  }

  void Write(std::string_view name, const RegistryValue& value) override {
    auto it = Find(name);
    if (it != values_->end()) {
      it->value = value;
    } else {
      values_->push_back({std::string(name), UpperCp1251(name), value});
    }
  }

  void WriteBatch(const std::vector<std::pair<std::string, RegistryValue>>& values) override {
    for (const auto& [name, value] : values) Write(name, value);
  }

  bool Delete(std::string_view name) override {
    auto it = Find(name);
    if (it == values_->end()) return false;
    values_->erase(it);
    return true;
  }

  void DeleteBatch(const std::vector<std::string>& names) override {
    for (const std::string& name : names) Delete(name);
  }

private:
  MemoryValues::iterator Find(std::string_view name) {
    std::string folded = UpperCp1251(name);
    return std::find_if(values_->begin(), values_->end(),
                        [&](const MemoryValue& v) { return v.folded == folded; });
  }

  std::shared_ptr<MemoryValues> values_;
};

class MemoryStore : public RegistryStore {
public:
  std::unique_ptr<RegistryKey> OpenKey(std::string_view path) override {
    std::shared_ptr<MemoryValues>& values = keys_[UpperCp1251(path)];
    if (!values) values = std::make_shared<MemoryValues>();
    return std::make_unique<MemoryKey>(values);
  }

private:
  std::map<std::string, std::shared_ptr<MemoryValues>> keys_;  // by folded path
};

}  // namespace

std::unique_ptr<RegistryStore> NewMemoryRegistry() { return std::make_unique<MemoryStore>(); }

}  // namespace velnor::platform
