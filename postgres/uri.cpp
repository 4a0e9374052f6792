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

// The password of a location's user information, [first, second) in the
// text, or nothing. In a URI the user information follows "://" and ends at
// the last "@" before the query, so a password with a raw "@" or "/" (libpq
// wants them percent-encoded) is hidden all the same. Text that is no URI
// ("postgresql:desk:pw@azs", "postgresql//desk:pw@db") hides from its first
// ":" to that "@": more than the password, never less.
std::optional<std::pair<size_t, size_t>> PasswordSpan(std::string_view text) {
  const size_t scheme = text.find("://");
  const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  const size_t at = text.substr(0, text.find('?', start)).rfind('@');
  if (at == std::string_view::npos || at < start) return std::nullopt;
  const size_t colon = text.find(':', start);
  if (colon >= at) return std::nullopt;
  return std::make_pair(colon + 1, at);
}

// The "password" parameters of the query, each [first, second) in the text.
std::vector<std::pair<size_t, size_t>> PasswordParameters(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> found;
  const size_t scheme = text.find("://");
  const size_t query = text.find('?', scheme == std::string_view::npos ? 0 : scheme + 3);
  if (query == std::string_view::npos) return found;
  for (size_t start = query + 1; start <= text.size();) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    if (StartsWith(text.substr(start, end - start), "password=")) found.emplace_back(start + 9, end);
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
