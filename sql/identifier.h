// SPDX-License-Identifier: MIT
// Names and literals in SQL text.
#pragma once

#include <string>
#include <string_view>

namespace velnor::sql {

// A quoted identifier in standard SQL, which SQLite reads as PostgreSQL
// does: the name exactly as given, whatever it holds.
std::string QuoteIdentifier(std::string_view name);

// A string literal in standard SQL (standard_conforming_strings, as
// PostgreSQL has it by default): for statements that take no parameters,
// such as a column's default.
std::string QuoteLiteral(std::string_view text);

}  // namespace velnor::sql
