// SPDX-License-Identifier: MIT
#include "sql/identifier.h"

namespace velnor::sql {

namespace {

// `text` between two `quote`s, each `quote` inside doubled.
std::string Quoted(std::string_view text, char quote) {
  std::string quoted(1, quote);
  for (char c : text) {
    if (c == quote) quoted += quote;
    quoted += c;
  }
  return quoted + quote;
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) { return Quoted(name, '"'); }

std::string QuoteLiteral(std::string_view text) { return Quoted(text, '\''); }

}  // namespace velnor::sql
