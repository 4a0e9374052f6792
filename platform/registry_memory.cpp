// SPDX-License-Identifier: MIT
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

using MemoryValues = std::vector<MemoryValue>;

// Reads and writes on a value list kept in creation order.
class MemoryValuesView : public RegistryValues {
public:
  explicit MemoryValuesView(MemoryValues& values) : values_(values) {}

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    for (const MemoryValue& v : values_) names.push_back(v.name);
    return names;
  }

  std::vector<std::pair<std::string, RegistryValue>> ReadAll() override {
    std::vector<std::pair<std::string, RegistryValue>> all;
    for (const MemoryValue& v : values_) all.emplace_back(v.name, v.value);
    return all;
  }

  std::optional<RegistryValue> Read(std::string_view name) override {
    auto it = Find(name);
    if (it == values_.end()) return std::nullopt;
    return it->value;
  }

  void Write(std::string_view name, const RegistryValue& value) override {
    auto it = Find(name);
    if (it != values_.end()) {
      it->value = value;
    } else {
      values_.push_back({std::string(name), UpperCp1251(name), value});
    }
  }

  bool Delete(std::string_view name) override {
    auto it = Find(name);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
  }

private:
  MemoryValues::iterator Find(std::string_view name) {
    std::string folded = UpperCp1251(name);
    return std::find_if(values_.begin(), values_.end(),
                        [&](const MemoryValue& v) { return v.folded == folded; });
  }

  MemoryValues& values_;
};

class MemoryKey : public RegistryKey {
public:
  explicit MemoryKey(std::shared_ptr<MemoryValues> values)
      : values_(std::move(values)), view_(*values_) {}

  // The change works on a copy that replaces the values only when it
  // completes, so a change that raises leaves nothing behind.
  void Update(const std::function<void(RegistryValues&)>& change) override {
    MemoryValues copy = *values_;
    MemoryValuesView view(copy);
    change(view);
    *values_ = std::move(copy);
  }

private:
  RegistryValues& Values() override { return view_; }

  std::shared_ptr<MemoryValues> values_;
  MemoryValuesView view_;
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
