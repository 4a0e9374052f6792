// Names in SQL text.
#pragma once

#include <string>
#include <string_view>

namespace velnor::sql {

// A quoted identifier in standard SQL, which SQLite reads as PostgreSQL
// does: the name exactly as given, whatever it holds.
std::string QuoteIdentifier(std::string_view name);

}  // namespace velnor::sql
