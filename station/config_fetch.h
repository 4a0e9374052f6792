// SPDX-License-Identifier: MIT
// A chain station's desk and the configurations its office sends: the
// newest one meant for the station is staged as a host stages any
// configuration (NewBonus.ini beside cnf.INI, "IsUpdate" set in cnf.INI), so
// that the module's own final close puts it in force; DeskConfig records at
// the station which version the desk staged and, once a final close has put
// it in force, that it applied it. Those records travel up to the office.
// A desk is named by its station directory's name.
#pragma once

#include <filesystem>

#include "station/command_arguments.h"
#include "station/command_scope.h"
#include "station/station_database.h"

namespace velnor::station {

// fetch-config
struct FetchConfigArgs {
  static FetchConfigArgs From(const CommandArguments&) { return {}; }
};
// Records what a final close has put in force since, then stages the newest
// configuration unless the desk has staged it already. Raises UsageError on a
// station that is no chain station.
int FetchConfig(const FetchConfigArgs& args, CommandScope& scope);

// Records as applied the version the desk at `station` staged when the
// module has put it in force ("IsUpdate" cleared, NewBonus.ini still holding
// its bytes); nothing on a station that is not in a chain.
void RecordAppliedConfig(StationDatabase& db, const std::filesystem::path& station);

}  // namespace velnor::station
