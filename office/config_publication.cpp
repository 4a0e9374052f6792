// SPDX-License-Identifier: MIT
#include "office/config_publication.h"

#include "office/office_error.h"

namespace velnor::office {

PublishedConfig PublishConfig(OfficeDatabase& office, const std::string& rules,
                              const std::vector<StationCode>& stations) {
  // The tables are checked before the transaction opens, so a missing office fails before anything
  // starts.
  office.RequireTables();
  postgres::Connection& at = office.Connection();
  // Every read and insert below runs in this transaction; a Raise before Commit leaves nothing
  // committed.
  sql::Transaction transaction(at);
  std::vector<std::string> codes;
  for (const StationCode& code : stations) codes.push_back(code.Text());
  // An empty list means every station, taken in code order.
  if (codes.empty()) {
    for (const sql::Row& row : at.Query("SELECT Code FROM Station ORDER BY Code", {}, "cannot read the stations").rows)
      codes.push_back(std::get<std::string>(row.at(0)));
    if (codes.empty()) Raise("The office has no stations (office add-station adds one); nothing published");
  }
  // Every code is checked before any insert, so one unknown code means nothing is published.
  for (const std::string& code : codes) {
    if (at.Query("SELECT 1 FROM Station WHERE Code = $1", {code}, "cannot look up a station").rows.empty())
      Raise("The office has no station " + code + "; nothing published");
  }
  // One query draws the version from the ConfigVersion sequence, hashes the rule bytes and reads
  // now() as text. Each station's row then gets the same version, checksum and time.
  const sql::Row version =
      at.Query("SELECT nextval('ConfigVersion'), encode(sha256($1), 'hex'), now()::text",
               {sql::Blob{rules}}, "cannot number the configuration")
          .rows.at(0);
  PublishedConfig published{std::get<int64_t>(version.at(0)), std::get<std::string>(version.at(1)), codes};
  for (const std::string& code : codes)
    at.Query("INSERT INTO StationConfig(StationCode, Version, Rules, Checksum, Published)"
             " VALUES ($1, $2, $3, $4, $5::timestamptz)",
             {code, published.version, sql::Blob{rules}, published.checksum, version.at(2)},
             "cannot publish the configuration");
  transaction.Commit();
  return published;
}

// p is the newest version per station. The LEFT JOIN keeps a station whose desks staged nothing as
// one state with an empty desk and no staged or inForce. InForce counts only rows with Applied
// set.
std::vector<ConfigState> Configs(OfficeDatabase& office) {
  office.RequireTables();
  const sql::Rows rows = office.Connection().Query(
      "SELECT p.StationCode, coalesce(d.Desk, ''), p.Version, d.Staged, d.InForce"
      " FROM (SELECT StationCode, max(Version) AS Version FROM StationConfig GROUP BY StationCode) p"
      " LEFT JOIN (SELECT StationCode, Desk, max(Version) AS Staged,"
      "   max(Version) FILTER (WHERE Applied IS NOT NULL) AS InForce"
      "   FROM DeskConfig GROUP BY StationCode, Desk) d ON d.StationCode = p.StationCode"
      " ORDER BY p.StationCode, d.Desk",
      {}, "cannot read the configurations");
  std::vector<ConfigState> states;
  // Staged and InForce may be NULL, so they are read with ValueAs into optionals.
  for (const sql::Row& row : rows.rows)
    states.push_back({std::get<std::string>(row.at(0)), std::get<std::string>(row.at(1)),
                      std::get<int64_t>(row.at(2)), sql::ValueAs<int64_t>(row.at(3)),
                      sql::ValueAs<int64_t>(row.at(4))});
  return states;
}

}  // namespace velnor::office
