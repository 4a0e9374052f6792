// `velnor-host init-db [--demo]`: creates the station tables in the station
// database that the station's station.conf names (a new SQLite file, or an
// existing PostgreSQL database), optionally with the demo's contracts. The
// module is not loaded.
#pragma once

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

struct InitDbArgs {
  bool demoContracts = false;  // --demo

  static InitDbArgs From(const CommandArguments& given);
};

// Raises UsageError for a bad station.conf, HostError naming what it found
// when a station table is there already (nothing changes), velnor::Exception
// when the tables cannot be made.
int InitStationDatabase(const InitDbArgs& args, CommandScope& scope);

}  // namespace velnor::station
