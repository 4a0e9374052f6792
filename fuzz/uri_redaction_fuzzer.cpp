// SPDX-License-Identifier: MIT
// The redaction of passwords in database locations, as a property: whatever
// URI carries a password, nothing that shows the URI shows the password.
//
// The input is a URI template, then optionally a NUL byte and the secret's
// tail. The secret is "Pw" and that tail; it goes, percent-encoded as a URI
// wants it, where the template holds its one "\x01" byte. When libpq reads
// the resulting URI (or, for a misspelt scheme, the URI with the scheme
// mended) as one whose password is the secret, neither RedactedUri nor the
// error of NamesPostgres may hold the secret, raw or encoded. A crash, a
// sanitizer report or a password shown is a finding.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_station.h"
#include "postgres/uri.h"
#include "velnor7/exception.h"

namespace {

using velnor::fuzzing::Fail;

constexpr char kPlaceholder = '\x01';

std::string PercentEncoded(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// The password libpq takes from the URI, if it reads it.
std::optional<std::string> LibpqPassword(const std::string& uri) {
  std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
      PQconninfoParse(uri.c_str(), nullptr), &PQconninfoFree);
  if (!options) return std::nullopt;
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option)
    if (std::string_view(option->keyword) == "password" && option->val) return std::string(option->val);
  return std::nullopt;
}

// The URI as libpq would take it had its scheme been spelt right.
std::string WithMendedScheme(const std::string& uri) {
  if (velnor::postgres::IsPostgresUri(uri) || !velnor::postgres::HasScheme(uri)) return uri;
  const size_t colon = uri.find(':');
  const size_t rest = uri.compare(colon, 3, "://") == 0 ? colon + 3 : colon + 1;
  return "postgresql://" + uri.substr(rest);
}

void CheckHidden(std::string_view shown, const std::string& secret, const std::string& uri, const char* where) {
  if (shown.find(secret) != std::string_view::npos || shown.find(PercentEncoded(secret)) != std::string_view::npos)
    Fail("uri_redaction", std::string(where) + " shows the password of " + uri + ": " + std::string(shown));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = velnor::fuzzing::Text(data, size);
  const size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string secret =
      "Pw" + std::string(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

  // Any text goes through both without harm.
  velnor::postgres::UriPasswords(pattern);
  velnor::postgres::RedactedUri(pattern);

  // One place for the secret, which the template must not spell out itself
  // ("***" being what hides it, a secret with "*" could be read into it).
  const size_t place = pattern.find(kPlaceholder);
  if (place == std::string_view::npos || pattern.find(kPlaceholder, place + 1) != std::string_view::npos)
    return 0;
  const std::string encoded = PercentEncoded(secret);
  if (secret.find('\0') != std::string::npos || secret.find('*') != std::string::npos ||
      pattern.find(secret) != std::string_view::npos || pattern.find(encoded) != std::string_view::npos)
    return 0;
  const std::string uri = std::string(pattern.substr(0, place)) + encoded + std::string(pattern.substr(place + 1));
  if (!velnor::postgres::HasScheme(uri) || LibpqPassword(WithMendedScheme(uri)) != secret) return 0;

  CheckHidden(velnor::postgres::RedactedUri(uri), secret, uri, "RedactedUri");
  try {
    velnor::postgres::NamesPostgres(uri);
  } catch (const velnor::Exception& e) {
    CheckHidden(e.what(), secret, uri, "NamesPostgres");
  }
  return 0;
}
