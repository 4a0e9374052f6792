// SPDX-License-Identifier: MIT
#include "office/station_subscription.h"

#include <algorithm>
#include <exception>

#include "office/office_error.h"
#include "postgres/uri.h"
#include "sql/identifier.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::office {

namespace {

// The station's publication of its bonus rows and desk records; AddStation only subscribes to it
// by this name and never creates it.
constexpr const char* kStationPublication = "velnor_station_totals";

// Names built from the code as it stands, which StationCode keeps to a-z, 0-9 and _: code north_1
// gives the office's subscription velnor_station_north_1 and the publication
// velnor_config_north_1.
std::string OfficeSubscription(const StationCode& code) { return "velnor_station_" + code.Text(); }
std::string ConfigPublication(const StationCode& code) { return "velnor_config_" + code.Text(); }
// One name on every station, as each station subscribes to the office once; Stations finds the
// office's subscriptions by the velnor_station_ prefix instead.
constexpr const char* kStationSubscription = "velnor_office_config";

// `uri` with libpq's connect_timeout of 10 s unless it sets one: a server
// that cannot be reached is an error, never a wait without end.
std::string WithConnectTimeout(const std::string& uri) {
  if (uri.find("connect_timeout=") != std::string::npos) return uri;
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=10";
}

// From here on the session logs no statement text, not even of one that
// fails: the statements to come hold connection strings with passwords.
void LogNoStatements(postgres::Connection& connection) {
  connection.RunScript("SET log_statement = 'none'; SET log_min_error_statement = panic",
                       "cannot keep the connection strings out of the server's log");
}

// Runs `step`; a failure is raised again with the passwords of `uris`
// hidden, after `undo` has taken back what the steps before it did.
template <typename Step, typename Undo>
void RunUndoing(const std::vector<std::string>& uris, Step step, Undo undo) {
  try {
    step();
  } catch (const std::exception& failure) {
    std::string text = failure.what();
    for (const std::string& uri : uris)
      for (const std::string& password : postgres::UriPasswords(uri)) {
        // An empty password would match at every position, and the search would never move on.
        if (password.empty()) continue;
        for (size_t at = text.find(password); at != std::string::npos; at = text.find(password, at))
          text.replace(at, password.size(), "***");
      }
    try {
      // The undo runs after the message is read, and its own failure is swallowed, so it cannot
      // take the place of the first one.
      undo();
    } catch (const std::exception&) {
      // The first failure is the one to report.
    }
    throw Exception(text);
  }
}

// The station's code, or nothing when the database has no StationIdentity table or that table is
// empty; to_regclass looks the table up without failing, and its true comes back as the integer 1.
std::optional<std::string> CodeAt(postgres::Connection& station) {
  const sql::Rows found = station.Query("SELECT to_regclass('stationidentity') IS NOT NULL", {},
                                        "cannot look for the station's code");
  if (found.rows.at(0).at(0) != sql::Value(int64_t{1})) return std::nullopt;
  const sql::Rows rows = station.Query("SELECT Code FROM StationIdentity", {}, "cannot read the station's code");
  if (rows.rows.empty()) return std::nullopt;
  return std::get<std::string>(rows.rows.front().at(0));
}

}  // namespace

// Every check comes before any change. Then the office's row and publication are committed
// together, the office's subscription follows, then the station's. A failure in a later step
// undoes the earlier ones, so neither side keeps a half-linked station.
void AddStation(OfficeDatabase& office, const StationCode& code, const std::string& stationUri) {
  office.RequireTables();
  const std::string where = "Station database " + postgres::RedactedUri(stationUri) + ": ";
  postgres::Connection station("Station database", WithConnectTimeout(stationUri), false);
  const std::optional<std::string> held = CodeAt(station);
  if (!held)
    Raise(where + "it is no chain station (velnor-host --station DESK upgrade-db --station-code " + code.Text() +
          " makes it one); nothing changed");
  if (*held != code.Text()) Raise(where + "it is chain station " + *held + ", not " + code.Text() + "; nothing changed");
  postgres::Connection& at = office.Connection();
  const sql::Rows known =
      at.Query("SELECT 1 FROM Station WHERE Code = $1", {code.Text()}, "cannot look up the station");
  if (!known.rows.empty()) Raise("The office has station " + code.Text() + " already; nothing changed");

  // Both sessions, before the first statement that holds a connection string, since the
  // subscriptions carry the URIs with their passwords.
  LogNoStatements(at);
  LogNoStatements(station);
  const std::string officeSubscription = sql::QuoteIdentifier(OfficeSubscription(code));
  const std::string configPublication = sql::QuoteIdentifier(ConfigPublication(code));
  const std::string action = "cannot link station " + code.Text();
  {
    sql::Transaction registration(at);
    at.Query("INSERT INTO Station(Code) VALUES ($1)", {code.Text()}, action);
    // The row filter publishes only this station's configuration rows, and only their inserts; the
    // transaction makes the Station row and this publication stand or fall together.
    at.RunScript("CREATE PUBLICATION " + configPublication + " FOR TABLE StationConfig WHERE (StationCode = " +
                     sql::QuoteLiteral(code.Text()) + ") WITH (publish = 'insert')",
                 action);
    registration.Commit();
  }
  // Either URI may appear in a failure's message, so both servers' passwords are hidden.
  const std::vector<std::string> uris = {stationUri, office.Uri()};
  const auto unregister = [&] {
    sql::Transaction undo(at);
    at.RunScript("DROP PUBLICATION IF EXISTS " + configPublication, action);
    at.Query("DELETE FROM Station WHERE Code = $1", {code.Text()}, action);
    undo.Commit();
  };
  // CREATE SUBSCRIPTION that creates its slot cannot run inside a transaction block, so this runs
  // alone and unregister undoes what was committed before it; the slot velnor_office_CODE is made
  // on the station.
  RunUndoing(
      uris,
      [&] {
        at.RunScript("CREATE SUBSCRIPTION " + officeSubscription + " CONNECTION " +
                         sql::QuoteLiteral(WithConnectTimeout(stationUri)) + " PUBLICATION " +
                         kStationPublication + " WITH (slot_name = " +
                         sql::QuoteLiteral("velnor_office_" + code.Text()) + ")",
                     "cannot subscribe to station " + code.Text());
      },
      unregister);
  RunUndoing(
      uris,
      [&] {
        station.RunScript(std::string("CREATE SUBSCRIPTION ") + kStationSubscription + " CONNECTION " +
                              sql::QuoteLiteral(WithConnectTimeout(office.Uri())) + " PUBLICATION " +
                              configPublication + " WITH (slot_name = " +
                              sql::QuoteLiteral(ConfigPublication(code)) + ")",
                          "cannot subscribe station " + code.Text() + " to the office's configurations");
      },
      [&] {
        // The station's subscription failed after the office's one succeeded, so the office's
        // subscription is dropped before the publication and the Station row.
        at.RunScript("DROP SUBSCRIPTION IF EXISTS " + officeSubscription, action);
        unregister();
      });
}

std::vector<StationState> Stations(OfficeDatabase& office) {
  office.RequireTables();
  // The LEFT JOINs keep a station without a subscription. pg_subscription is shared by the whole
  // cluster, hence the check on the current database, and relid IS NULL picks the apply worker
  // rather than a table's sync worker. A worker that is not running leaves the LSN and both ages
  // null.
  const sql::Rows rows = office.Connection().Query(
      "SELECT s.Code, CASE WHEN sub.oid IS NULL THEN 'no subscription' WHEN NOT sub.subenabled"
      " THEN 'disabled' WHEN st.pid IS NULL THEN 'waiting' ELSE 'streaming' END,"
      " st.received_lsn::text, extract(epoch FROM now() - st.last_msg_receipt_time)::float8,"
      " extract(epoch FROM now() - st.latest_end_time)::float8,"
      " (SELECT count(*) FROM BonusTable b WHERE b.StationCode = s.Code)"
      " FROM Station s"
      " LEFT JOIN pg_subscription sub ON sub.subname = 'velnor_station_' || s.Code"
      "  AND sub.subdbid = (SELECT oid FROM pg_database WHERE datname = current_database())"
      " LEFT JOIN pg_stat_subscription st ON st.subid = sub.oid AND st.relid IS NULL"
      " ORDER BY s.Code",
      {}, "cannot read the stations");
  // The server's clock reads a moment a little later than a message's time
  // may have been taken: no age is below 0.
  const auto seconds = [](const sql::Value& value) -> std::optional<double> {
    const std::optional<double> age = sql::ValueAs<double>(value);
    return age ? std::optional(std::max(0.0, *age)) : std::nullopt;
  };
  std::vector<StationState> states;
  for (const sql::Row& row : rows.rows)
    states.push_back({std::get<std::string>(row.at(0)), std::get<std::string>(row.at(1)),
                      sql::ValueAs<std::string>(row.at(2)), seconds(row.at(3)), seconds(row.at(4)),
                      std::get<int64_t>(row.at(5))});
  return states;
}

}  // namespace velnor::office
