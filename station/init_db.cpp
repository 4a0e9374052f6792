#include "station/init_db.h"

#include "station/demo_station.h"
#include "station/session.h"
#include "station/station_database.h"

namespace velnor::station {

InitDbArgs InitDbArgs::From(const CommandArguments& given) { return {given.Flag("--demo")}; }

int InitStationDatabase(const InitDbArgs& args, CommandScope& scope) {
  const StationConfig config = StationConfig::Load(StationPaths(scope.station).conf);
  const auto database =
      StationDatabase::Open(StationDatabaseLocation(scope.station, config), /*create=*/true);
  database->CreateSchema(args.demoContracts ? DemoContracts(DemoSource()) : "");
  scope.out << "Station database " << database->Name() << ": station tables created"
            << (args.demoContracts ? " with the demo contracts" : "") << ".\n";
  return 0;
}

}  // namespace velnor::station
