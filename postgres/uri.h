// SPDX-License-Identifier: MIT
// Database locations as the station and the module's database alias accept
// them: a PostgreSQL URI, "postgresql://" or "postgres://" (libpq's own
// syntax), or else a plain path of a SQLite file. A location may carry a
// password, so anything that shows one shows RedactedUri.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velnor::postgres {

bool IsPostgresUri(std::string_view text);
// Whether the text starts like a URI: a letter, then letters, digits, "+",
// "-" or ".", then ":" ("postgresql:", "postgresq://"): a location that is
// no plain path, whether or not it names a database this program speaks.
bool HasScheme(std::string_view text);

// Whether a database location names PostgreSQL (a "postgresql://" or
// "postgres://" URI) rather than a SQLite file. Another start like a scheme
// raises velnor::Exception (the location without its password): a misspelt
// URI taken for a file name would create a file named after the password.
bool NamesPostgres(std::string_view location);

// The location with the password of its user information and of every
// "password" query parameter replaced by "***", everything else as written;
// also a location that is no URI or that libpq cannot parse.
std::string RedactedUri(std::string_view uri);

// The passwords as written in the location (user information, "password"
// parameters; what RedactedUri hides), percent-encoding or not, so that
// messages can hide them even when libpq cannot parse the URI.
std::vector<std::string> UriPasswords(std::string_view uri);

}  // namespace velnor::postgres
