// SPDX-License-Identifier: MIT
#include "postgres/uri.h"

#include <optional>
#include <utility>

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::postgres {

namespace {

constexpr std::string_view kHidden = "***";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Where the authority begins: after the scheme's "://", else (text that is
// no URI) at the start.
size_t AuthorityStart(std::string_view text) {
  if (!HasScheme(text)) return 0;
  const size_t colon = text.find(':');
  return text.compare(colon, 3, "://") == 0 ? colon + 3 : 0;
}

// The "@" that ends a location's user information, if any. libpq takes the
// first "@" before any "/" (a "?" does not stop it, so a user name or a
// password may hold one); a password with a raw "@" or "/", which libpq wants
// percent-encoded, ends at the last "@" before the query instead. The later
// of the two is taken: more than the user information, never less.
std::optional<size_t> UserInfoEnd(std::string_view text) {
  const size_t start = AuthorityStart(text);
  const size_t stop = text.find_first_of("@/", start);
  const bool libpqAt = stop != std::string_view::npos && text[stop] == '@';
  const size_t query = text.find('?', libpqAt ? stop + 1 : start);
  const size_t lastAt = text.substr(0, query).rfind('@');
  if (lastAt != std::string_view::npos && lastAt >= start) return lastAt;
  if (libpqAt) return stop;
  return std::nullopt;
}

// Where the query begins ("?"), after the user information.
size_t QueryStart(std::string_view text) {
  const std::optional<size_t> at = UserInfoEnd(text);
  return text.find('?', at ? *at + 1 : AuthorityStart(text));
}

// The password of a location's user information, [first, second) in the
// text, or nothing: from the first ":" of the user information to its end.
// Text that is no URI ("postgresql:desk:pw@azs", "postgresql//desk:pw@db")
// hides from its first ":" to that "@": more than the password, never less.
std::optional<std::pair<size_t, size_t>> PasswordSpan(std::string_view text) {
  const std::optional<size_t> at = UserInfoEnd(text);
  if (!at) return std::nullopt;
  const size_t colon = text.find(':', AuthorityStart(text));
  if (colon >= *at) return std::nullopt;
  return std::make_pair(colon + 1, *at);
}

// A query keyword as libpq reads it: percent-encoding decoded ("pass%77ord"
// is "password"); a malformed escape stays as written.
std::string DecodedKeyword(std::string_view keyword) {
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (keyword[i] == '%' && i + 2 < keyword.size() && hex(keyword[i + 1]) >= 0 && hex(keyword[i + 2]) >= 0) {
      decoded += static_cast<char>(hex(keyword[i + 1]) * 16 + hex(keyword[i + 2]));
      i += 2;
    } else {
      decoded += keyword[i];
    }
  }
  return decoded;
}

// The "password" parameters of the query, each [first, second) in the text.
std::vector<std::pair<size_t, size_t>> PasswordParameters(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> found;
  const size_t query = QueryStart(text);
  if (query == std::string_view::npos) return found;
  for (size_t start = query + 1; start <= text.size();) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view parameter = text.substr(start, end - start);
    const size_t equals = parameter.find('=');
    if (equals != std::string_view::npos && DecodedKeyword(parameter.substr(0, equals)) == "password")
      found.emplace_back(start + equals + 1, end);
    start = end + 1;
  }
  return found;
}

}  // namespace

bool HasScheme(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

bool IsPostgresUri(std::string_view text) {
  return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://");
}

bool NamesPostgres(std::string_view location) {
  if (IsPostgresUri(location)) return true;
  if (HasScheme(location))
    throw Exception(MessageCp1251(RedactedUri(location)) +
                    " is no file name and no postgresql:// or postgres:// URI");
  return false;
}

std::string RedactedUri(std::string_view uri) {
  // The spans to hide, in text order: the user information's password comes
  // before the query.
  std::vector<std::pair<size_t, size_t>> hidden;
  if (const auto span = PasswordSpan(uri)) hidden.push_back(*span);
  for (const auto& parameter : PasswordParameters(uri)) hidden.push_back(parameter);
  std::string out;
  size_t at = 0;
  for (const auto& [first, second] : hidden) {
    if (first < at) continue;
    out += uri.substr(at, first - at);
    out += kHidden;
    at = second;
  }
  return out + std::string(uri.substr(at));
}

std::vector<std::string> UriPasswords(std::string_view uri) {
  std::vector<std::string> passwords;
  if (const auto span = PasswordSpan(uri); span && span->second > span->first)
    passwords.emplace_back(uri.substr(span->first, span->second - span->first));
  for (const auto& [first, second] : PasswordParameters(uri))
    if (second > first) passwords.emplace_back(uri.substr(first, second - first));
  return passwords;
}

}  // namespace velnor::postgres
