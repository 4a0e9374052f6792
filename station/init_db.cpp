#include "station/init_db.h"

#include "station/demo_station.h"
#include "station/errors.h"
#include "station/session.h"
#include "station/station_database.h"

namespace velnor::station {

InitDbArgs InitDbArgs::From(const CommandArguments& given) { return {given.Flag("--demo")}; }

int InitStationDatabase(const InitDbArgs& args, CommandScope& scope) {
  const StationConfig config = StationConfig::Load(StationPaths(scope.station).conf);
  const auto database =
      StationDatabase::Open(StationDatabaseLocation(scope.station, config), /*create=*/true);
  std::string found;
  for (const char* table : {"OrgDog", "vdContractor", "BonusTable"})
    if (database->HasTable(table)) found += (found.empty() ? "" : ", ") + std::string(table);
  if (!found.empty())
    throw HostError("Station database " + database->Name() + " holds " + found +
                    " already; init-db changed nothing (velnor-host upgrade-db brings the tables of an"
                    " older velnor-host up to date)");
  database->CreateSchema(args.demoContracts ? DemoContracts(DemoSource()) : "");
  scope.out << "Station database " << database->Name() << ": station tables created"
            << (args.demoContracts ? " with the demo contracts" : "") << ".\n";
  return 0;
}

}  // namespace velnor::station
