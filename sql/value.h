// The values a statement takes and its rows give back, the same for every
// database the module and velnor-host speak: NULL, an integer, a float or
// text (UTF-8; a SQLite blob reads as its bytes).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velnor::sql {

using Value = std::variant<std::monostate, int64_t, double, std::string>;
using Row = std::vector<Value>;

// The rows of one statement with the names of its columns.
struct Rows {
  std::vector<std::string> columns;
  std::vector<Row> rows;
};

}  // namespace velnor::sql
