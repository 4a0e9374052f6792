// SPDX-License-Identifier: MIT
#include "station/init_db.h"

#include "station/demo_station.h"
#include "station/errors.h"
#include "station/session.h"
#include "station/station_database.h"

namespace velnor::station {

InitDbArgs InitDbArgs::From(const CommandArguments& given) {
  return {given.Flag("--demo"), DeskRole::From(given), StationCodeOption(given)};
}

int InitStationDatabase(const InitDbArgs& args, CommandScope& scope) {
  const StationConfig config = StationConfig::Load(StationPaths(scope.station).conf);
  const std::string location = StationDatabaseLocation(scope.station, config);
  // A station code is checked against the location before the database is opened, so an unfit
  // database for a chain join fails before anything is created.
  if (args.stationCode) RequireChainDatabase(location);
  const auto database = StationDatabase::Open(location, /*create=*/true);
  std::string found;
  // Every table already present is collected, so the error names them all, for example "OrgDog,
  // BonusTable".
  for (const char* table : {"OrgDog", "vdContractor", "BonusTable"})
    if (database->HasTable(table)) found += (found.empty() ? "" : ", ") + std::string(table);
  if (!found.empty())
    throw HostError("Station database " + database->Name() + " holds " + found +
                    " already; init-db changed nothing (velnor-host upgrade-db brings the tables of an"
                    " older velnor-host up to date)");
  sql::Transaction transaction(database->Transactions());
  // Without --demo the schema is given an empty contracts text.
  database->CreateSchema(args.demoContracts ? DemoContracts(DemoSource()) : "");
  const std::string chain = args.stationCode ? JoinChain(*database, *args.stationCode) : "";
  const std::string deskRights = GrantDeskRights(*database, args.deskRole);
  // The commit follows the schema, the chain join and the grants, so all three are committed
  // together, and nothing is printed until it has happened.
  transaction.Commit();
  scope.out << "Station database " << database->Name() << ": station tables created"
            << (args.demoContracts ? " with the demo contracts" : "") << ".\n";
  if (!chain.empty()) scope.out << chain << "\n";
  if (!deskRights.empty()) scope.out << deskRights << "\n";
  return 0;
}

}  // namespace velnor::station
