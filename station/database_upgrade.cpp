// SPDX-License-Identifier: MIT
#include "station/database_upgrade.h"

#include <algorithm>

#include "station/errors.h"
#include "station/session.h"
#include "station/station_database.h"
#include "velnor7/cp1251.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace {

// The columns every station bonus table has had.
constexpr const char* kStationColumns[] = {"SmenaNum", "VidOpl",  "SubVidOpl", "GSM",   "Porog", "NameBonus",
                                           "KA",       "Price",   "ProdanoL",  "BonusL", "Summa"};

// Matches a column name with SameTextCp1251 rather than ==, so the test does not depend on how the
// database spells the column's case.
bool Holds(const std::vector<std::string>& columns, const char* name) {
  return std::any_of(columns.begin(), columns.end(),
                     [&](const std::string& column) { return SameTextCp1251(column, name); });
}

// The columns of the station's BonusTable; raises UsageError for a table
// that is not one.
std::vector<std::string> StationBonusColumns(StationDatabase& db) {
  const std::string where = "Station database " + db.Name() + ": ";
  if (!db.HasTable("BonusTable"))
    throw UsageError(where + "there is no table BonusTable (velnor-host init-db creates the station tables)");
  std::vector<std::string> columns;
  try {
    // A failure to read the columns is reported as a UsageError, with the driver's CP1251 message
    // converted to UTF-8.
    columns = db.Columns("BonusTable");
  } catch (const Exception& e) {
    throw UsageError(where + "BonusTable is no station bonus table: " + Cp1251ToUtf8(e.what()));
  }
  std::string missing;
  // Collects every absent column in kStationColumns order, so the message names all of them at
  // once, for example "it lacks Porog, KA".
  for (const char* column : kStationColumns)
    if (!Holds(columns, column)) missing += (missing.empty() ? "" : ", ") + std::string(column);
  if (!missing.empty())
    throw UsageError(where + "BonusTable is no station bonus table: it lacks " + missing +
                     "; upgrade-db changes only the tables init-db made");
  return columns;
}

}  // namespace

int UpgradeStationDatabase(const UpgradeDbArgs& args, CommandScope& scope) {
  const StationConfig config = StationConfig::Load(StationPaths(scope.station).conf);
  const std::string location = StationDatabaseLocation(scope.station, config);
  // A station code is checked against the database location before the database is opened.
  if (args.stationCode) RequireChainDatabase(location);
  const auto db = StationDatabase::Open(location);
  // Decided before the transaction: when TransferId is already there the ALTER is skipped, and the
  // index is created with IF NOT EXISTS, so a second run changes nothing.
  const bool added = !Holds(StationBonusColumns(*db), "TransferId");
  // Every step up to Commit runs in this transaction; an exception from any of them leaves Commit
  // unreached.
  sql::Transaction upgrade(db->Transactions());
  if (added) db->RunScript("ALTER TABLE BonusTable ADD COLUMN TransferId TEXT", "cannot add the column TransferId");
  // The index is partial, so any number of rows may leave TransferId NULL, while each value that
  // is set may occur only once.
  db->RunScript("CREATE UNIQUE INDEX IF NOT EXISTS BonusTable_TransferId ON BonusTable(TransferId)"
                " WHERE TransferId IS NOT NULL",
                "cannot make TransferId unique");
  const std::string chain = args.stationCode ? JoinChain(*db, *args.stationCode) : "";
  // GrantDeskRights looks for StationIdentity, so running it after JoinChain lets it see the chain
  // tables if joining made them. Both return messages that are printed only after the commit.
  const std::string deskRights = GrantDeskRights(*db, args.deskRole);
  upgrade.Commit();
  scope.out << "Station database " << db->Name() << ": "
            << (added ? "BonusTable has the column TransferId now, unique where it is set"
                      : "up to date (BonusTable has the column TransferId, unique where it is set)")
            << ".\n";
  if (!chain.empty()) scope.out << chain << "\n";
  if (!deskRights.empty()) scope.out << deskRights << "\n";
  return 0;
}

}  // namespace velnor::station
