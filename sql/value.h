// SPDX-License-Identifier: MIT
// The values a statement takes and its rows give back, the same for every
// database the module and velnor-host speak: NULL, an integer, a float, text
// (UTF-8) or a blob's bytes (SQLite's blob storage class).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velnor::sql {

struct Blob {
  std::string bytes;
  bool operator==(const Blob&) const = default;
};

using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;
using Row = std::vector<Value>;

// The rows of one statement with the names of its columns.
struct Rows {
  std::vector<std::string> columns;
  std::vector<Row> rows;
};

// The value as a T; none when it holds another kind (NULL among them).
template <typename T>
std::optional<T> ValueAs(const Value& value) {
  if (const auto* held = std::get_if<T>(&value)) return *held;
  return std::nullopt;
}

}  // namespace velnor::sql
