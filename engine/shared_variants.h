// SPDX-License-Identifier: MIT
// Variants made once per distinct text and shared by every rule that needs
// one: fuel names and sub-type conditions repeat across thousands of rules,
// and a shared Variant costs each holder 16 bytes.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

#include "velnor7/variant.h"

namespace velnor {

class SharedVariants {
public:
  // `make` gives the Variant of a text.
  using Maker = Variant (*)(const std::string& text);
  explicit SharedVariants(Maker make) : make_(make) {}

  const Variant& For(std::string text) {
    auto [entry, added] = made_.try_emplace(std::move(text));
    if (added) entry->second = make_(entry->first);
    return entry->second;
  }

private:
  Maker make_;
  std::unordered_map<std::string, Variant> made_;
};

}  // namespace velnor
