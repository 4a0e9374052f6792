#include "postgres/uri.h"

#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::postgres {

namespace {

constexpr std::string_view kHidden = "***";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Replaces the value of every "password=" parameter of a query string.
std::string RedactQuery(std::string_view query) {
  std::string out;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view parameter = query.substr(start, end - start);
    if (StartsWith(parameter, "password=")) {
      out += "password=";
      out += kHidden;
    } else {
      out += parameter;
    }
    if (end == query.size()) break;
    out += '&';
    start = end + 1;
  }
  return out;
}

}  // namespace

bool HasUriScheme(std::string_view text) {
  const size_t colon = text.find("://");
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
  if (HasUriScheme(location))
    throw Exception(MessageCp1251(RedactedUri(location)) + " is no file and no postgresql:// or postgres:// URI");
  return false;
}

std::string RedactedUri(std::string_view uri) {
  const size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return std::string(uri);
  const size_t authorityStart = scheme + 3;
  const size_t query = uri.find('?', authorityStart);
  std::string_view beforeQuery = uri.substr(0, query);
  // The user information ends at the last "@" before the query, so a
  // password with a raw "@" or "/" (libpq wants them percent-encoded) is
  // hidden all the same.
  const size_t at = beforeQuery.rfind('@');
  std::string out;
  if (at != std::string_view::npos && at >= authorityStart) {
    std::string_view user = beforeQuery.substr(authorityStart, at - authorityStart);
    const size_t colon = user.find(':');
    out = std::string(uri.substr(0, authorityStart));
    if (colon == std::string_view::npos) {
      out += user;
    } else {
      out += user.substr(0, colon + 1);
      out += kHidden;
    }
    out += beforeQuery.substr(at);
  } else {
    out = std::string(beforeQuery);
  }
  if (query != std::string_view::npos) out += "?" + RedactQuery(uri.substr(query + 1));
  return out;
}

std::vector<std::string> UriPasswords(std::string_view uri) {
  std::vector<std::string> passwords;
  const size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return passwords;
  const size_t query = uri.find('?', scheme + 3);
  const std::string_view beforeQuery = uri.substr(0, query);
  const size_t at = beforeQuery.rfind('@');
  if (at != std::string_view::npos && at > scheme + 3) {
    const std::string_view user = beforeQuery.substr(scheme + 3, at - scheme - 3);
    const size_t colon = user.find(':');
    if (colon != std::string_view::npos && colon + 1 < user.size()) passwords.emplace_back(user.substr(colon + 1));
  }
  if (query == std::string_view::npos) return passwords;
  const std::string_view parameters = uri.substr(query + 1);
  for (size_t start = 0; start < parameters.size();) {
    size_t end = parameters.find('&', start);
    if (end == std::string_view::npos) end = parameters.size();
    const std::string_view parameter = parameters.substr(start, end - start);
    if (StartsWith(parameter, "password=") && parameter.size() > 9) passwords.emplace_back(parameter.substr(9));
    start = end + 1;
  }
  return passwords;
}

}  // namespace velnor::postgres
