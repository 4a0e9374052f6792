// PostgreSQL connection URIs as the station and the module's database alias
// accept them: "postgresql://" or "postgres://" (libpq's own syntax). A URI
// may carry a password, so anything that shows one shows RedactedUri.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velnor::postgres {

bool IsPostgresUri(std::string_view text);
// Whether the text starts with a URI scheme ("name://"): a location that is
// no file name, whether or not it names a database this program speaks.
bool HasUriScheme(std::string_view text);

// Whether a database location names PostgreSQL (a "postgresql://" or
// "postgres://" URI) rather than a SQLite file. Another scheme raises
// velnor::Exception (the URI without its password): a misspelt
// scheme taken for a file name would create a file named after the password.
bool NamesPostgres(std::string_view location);

// The URI with the password of its user information and of a "password"
// query parameter replaced by "***"; everything else as written.
std::string RedactedUri(std::string_view uri);

// The passwords as written in the URI (user information, "password"
// parameters), percent-encoding or not, so that messages can hide them even
// when libpq cannot parse the URI.
std::vector<std::string> UriPasswords(std::string_view uri);

}  // namespace velnor::postgres
