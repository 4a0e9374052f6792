// SPDX-License-Identifier: MIT
#include "station/config_fetch.h"

#include <string>

#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "station/chain_membership.h"
#include "station/errors.h"
#include "station/session.h"

namespace velnor::station {

namespace {

// The staged configuration's file in the station's windows directory: FetchConfig writes a
// version's rules here, and RecordAppliedConfig later compares this file's bytes with those rules.
constexpr const char* kStagedFile = "NewBonus.ini";

// A flag counts as set only when its value read as an integer is exactly 1; any other value,
// including a null from the LEFT JOIN below, counts as unset.
bool IsTrue(const sql::Value& flag) { return sql::ValueAs<int64_t>(flag) == 1; }

// weakly_canonical resolves a relative station path first, so a station given as "." from inside
// /srv/desk3 is named "desk3" and not ".".
std::string DeskName(const std::filesystem::path& station) {
  return std::filesystem::weakly_canonical(station).filename().string();
}

}  // namespace

// Returns without a change on a station with no chain code, when NewBonus.ini cannot be read, or
// while cnf.INI still has IsUpdate set, since the module has not applied the staged file yet.
void RecordAppliedConfig(StationDatabase& db, const std::filesystem::path& station) {
  if (!StationCodeOf(db)) return;
  const StationPaths paths(station);
  std::string staged;
  if (!platform::ReadWholeFile(paths.windows / kStagedFile, staged)) return;
  if (platform::IniFile(paths.windows / "cnf.INI").ReadBool("DISCOUNT_MAIN", "IsUpdate", false)) return;
  // Marks only the desk's newest version, only once (Applied IS NULL), and only when that
  // version's rules equal the staged file byte for byte; a NewBonus.ini holding anything else
  // records nothing.
  db.Query("UPDATE DeskConfig d SET Applied = now() FROM StationConfig c"
           " WHERE d.Desk = $1 AND d.Applied IS NULL AND c.StationCode = d.StationCode"
           " AND c.Version = d.Version AND c.Rules = $2"
           " AND d.Version = (SELECT max(Version) FROM DeskConfig WHERE Desk = $1)",
           {DeskName(station), sql::Blob{staged}}, "cannot record the configuration in force");
}

int FetchConfig(const FetchConfigArgs&, CommandScope& scope) {
  const StationPaths paths(scope.station);
  const StationConfig config = StationConfig::Load(paths.conf);
  const auto db = StationDatabase::Open(StationDatabaseLocation(scope.station, config));
  const std::optional<std::string> code = StationCodeOf(*db);
  if (!code)
    throw UsageError("Station database " + db->Name() +
                     ": no chain station (velnor-host upgrade-db --station-code CODE makes a"
                     " PostgreSQL station one); nothing fetched");
  // Recording first lets the query below see Applied for a version that a final close has just put
  // in force, so that version is reported as in force and not staged a second time.
  RecordAppliedConfig(*db, scope.station);
  const std::string desk = DeskName(scope.station);
  // Takes the station's newest configuration with this desk's DeskConfig row for it, if there is
  // one; the last two columns tell whether the desk applied it and whether the desk staged it.
  const std::vector<sql::Row> newest = db->Query(
      "SELECT c.Version, c.Rules, c.Checksum, d.Applied IS NOT NULL, d.Version IS NOT NULL"
      " FROM StationConfig c LEFT JOIN DeskConfig d ON d.StationCode = c.StationCode"
      " AND d.Version = c.Version AND d.Desk = $1 ORDER BY c.Version DESC LIMIT 1",
      {desk}, "cannot read the station's configurations");
  if (newest.empty()) {
    scope.out << "Station " << *code << ": no configuration from the office yet.\n";
    return 0;
  }
  const sql::Row& row = newest.front();
  const int64_t version = std::get<int64_t>(row.at(0));
  // The checksum is cut to its first 12 characters to keep the line short.
  const std::string prefix = "Station " + *code + ", desk " + desk + ": configuration " +
                             std::to_string(version) + " (" + std::get<std::string>(row.at(2)).substr(0, 12) + ")";
  if (IsTrue(row.at(3))) {
    scope.out << prefix << " is in force.\n";
    return 0;
  }
  if (IsTrue(row.at(4))) {
    scope.out << prefix << " is staged; the next final close puts it in force.\n";
    return 0;
  }
  // Staging order: write the rules, set IsUpdate so the module takes them at its next final close,
  // then record the staged version so the next run reports it as staged.
  std::filesystem::create_directories(paths.windows);
  platform::ReplaceFile(paths.windows / kStagedFile, std::get<sql::Blob>(row.at(1)).bytes);
  platform::IniFile rules(paths.windows / "cnf.INI");
  rules.WriteInteger("DISCOUNT_MAIN", "IsUpdate", 1);
  rules.Save();
  db->Query("INSERT INTO DeskConfig(Desk, Version) VALUES ($1, $2)", {desk, version},
            "cannot record the staged configuration");
  scope.out << prefix << " staged; the next final close puts it in force.\n";
  return 0;
}

}  // namespace velnor::station
