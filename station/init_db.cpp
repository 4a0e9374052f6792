#include "station/init_db.h"

#include "station/demo_station.h"
#include "station/session.h"
#include "station/station_database.h"

namespace velnor::station {

void InitStationDatabase(const std::filesystem::path& station, bool demoContracts, std::ostream& out) {
  const StationConfig config = StationConfig::Load(StationPaths(station).conf);
  const auto database = StationDatabase::Open(StationDatabaseLocation(station, config), /*create=*/true);
  database->CreateSchema(demoContracts ? DemoContracts(DemoSource()) : "");
  out << "Station database " << database->Name() << ": station tables created"
      << (demoContracts ? " with the demo contracts" : "") << ".\n";
}

}  // namespace velnor::station
