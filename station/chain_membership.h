// SPDX-License-Identifier: MIT
// A station database as a member of a chain of stations: its code, set once
// (init-db or upgrade-db with --station-code), carried by every bonus row its
// desks write, and the publication of its bonus table that the office
// subscribes to. Only a PostgreSQL database joins a chain: the office reads
// the station server's changes through logical replication.
#pragma once

#include <optional>
#include <string>

#include "office/station_code.h"
#include "station/command_arguments.h"
#include "station/station_database.h"

namespace velnor::station {

// The station code `text` given on the command line; raises UsageError,
// `where` before its message, for a text that is none.
office::StationCode StationCodeArgument(const std::string& text, const std::string& where = "");

// The --station-code option of init-db and upgrade-db; none when not given.
// Raises UsageError for a value that is no station code.
std::optional<office::StationCode> StationCodeOption(const CommandArguments& given);

// Raises UsageError when `location` (a station's database line) names a
// SQLite file: only a PostgreSQL database joins a chain.
void RequireChainDatabase(const std::string& location);

// The code of the chain station `db` is, or none.
std::optional<std::string> StationCodeOf(StationDatabase& db);

// Inside the caller's transaction, after the station tables exist: makes
// `db` station `code` of a chain, or leaves it as it is when it is that
// station already. Returns the line the command prints (UTF-8). Raises
// UsageError, with nothing changed, for a SQLite file and for a database
// that is another station already; velnor::Exception when the server
// refuses a statement.
std::string JoinChain(StationDatabase& db, const office::StationCode& code);

}  // namespace velnor::station
