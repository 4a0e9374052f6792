// SPDX-License-Identifier: MIT
#include "station/chain_membership.h"

#include "office/chain_scripts.h"
#include "postgres/uri.h"
#include "station/errors.h"

namespace velnor::station {

// A text that Parse rejects raises with kRule in the message. `where` goes first, as in
// "--station-code: ".
office::StationCode StationCodeArgument(const std::string& text, const std::string& where) {
  const std::optional<office::StationCode> code = office::StationCode::Parse(text);
  if (!code) throw UsageError(where + "'" + text + "' is no station code (" + office::StationCode::kRule + ")");
  return *code;
}

std::optional<office::StationCode> StationCodeOption(const CommandArguments& given) {
  const std::optional<std::string> text = given.Value("--station-code");
  if (!text) return std::nullopt;
  // An option that was given but holds no valid code raises, rather than counting as absent.
  return StationCodeArgument(*text, "--station-code: ");
}

void RequireChainDatabase(const std::string& location) {
  // Decided from the location text alone, before any database is opened.
  if (!postgres::NamesPostgres(location))
    throw UsageError("Station database " + location +
                     ": a SQLite file cannot join a chain of stations; a chained station keeps its"
                     " database on PostgreSQL (a postgresql:// database line), also with one desk."
                     " Nothing changed");
}

std::optional<std::string> StationCodeOf(StationDatabase& db) {
  // SQLite databases and PostgreSQL databases without a StationIdentity table have no code.
  if (db.Kind() != DatabaseKind::Postgres || !db.HasTable("StationIdentity")) return std::nullopt;
  const std::vector<sql::Row> rows =
      db.Query("SELECT Code FROM StationIdentity", {}, "cannot read the station's code");
  // Only the first row's Code is read; an empty table means no code.
  if (rows.empty()) return std::nullopt;
  return std::get<std::string>(rows.front().at(0));
}

std::string JoinChain(StationDatabase& db, const office::StationCode& code) {
  RequireChainDatabase(db.Name());
  const std::string where = "Station database " + db.Name() + ": ";
  // The code already held is checked before anything runs. The same code returns the message
  // without running the script; a different code raises before any change.
  if (const std::optional<std::string> held = StationCodeOf(db)) {
    if (*held == code.Text()) return "Chain station " + code.Text() + " already.";
    throw UsageError(where + "it is chain station " + *held + "; a station's code is set once (not " +
                     code.Text() + "). Nothing changed");
  }
  // Runs inside the caller's transaction, so a refused statement leaves the caller's rollback in
  // charge.
  db.RunScript(office::StationMembershipScript(code), "cannot make the database chain station " + code.Text());
  return "Chain station " + code.Text() + ": every bonus row carries the code; the publication"
         " velnor_station_totals offers the rows to the office.";
}

}  // namespace velnor::station
