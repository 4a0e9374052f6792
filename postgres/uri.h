// PostgreSQL connection URIs as the station and the module's database alias
// accept them: "postgresql://" or "postgres://" (libpq's own syntax). A URI
// may carry a password, so anything that shows one shows RedactedUri.
#pragma once

#include <string>
#include <string_view>

namespace velnor::postgres {

bool IsPostgresUri(std::string_view text);

// The URI with the password of its user information and of a "password"
// query parameter replaced by "***"; everything else as written.
std::string RedactedUri(std::string_view uri);

}  // namespace velnor::postgres
