// SPDX-License-Identifier: MIT
// Sets (or, with nullptr, removes) environment variables for one test and
// puts the previous values back afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velnor::testing {

// Every Set records the name with its old value or nullopt, and the destructor puts all of them
// back.
class Environment {
public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  ~Environment() {
    // Restores in reverse order, so when one name is set twice, the value from before the first
    // Set is written last and wins.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

  Environment& Set(const char* name, const char* value) {
    const char* old = getenv(name);
    // The old value is copied before setenv or unsetenv can invalidate the pointer returned by
    // getenv. Nullopt makes the destructor unset a variable that did not exist.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
    return *this;
  }
  Environment& Set(const char* name, const std::string& value) { return Set(name, value.c_str()); }
  Environment& Set(const char* name, const std::filesystem::path& value) { return Set(name, value.c_str()); }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace velnor::testing
