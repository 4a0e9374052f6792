// SPDX-License-Identifier: MIT
// `velnor-host init-db [--demo] [--desk-role NAME]`: creates the station
// tables in the station database that the station's station.conf names (a
// new SQLite file, or an existing PostgreSQL database, reached as its
// administrator), optionally with the demo's contracts, and on PostgreSQL
// gives the desk role its rights (desk_role.h), all in one transaction. The
// module is not loaded.
#pragma once

#include "station/command_arguments.h"
#include "station/command_scope.h"
#include "station/desk_role.h"
#include "station/chain_membership.h"

namespace velnor::station {

struct InitDbArgs {
  bool demoContracts = false;  // --demo
  DeskRole deskRole;
  std::optional<office::StationCode> stationCode;  // --station-code: a chain station

  static InitDbArgs From(const CommandArguments& given);
};

// Raises UsageError for a bad station.conf or a desk role that is missing or
// unfit, HostError naming what it found when a station table is there already,
// velnor::Exception when the tables cannot be made or the rights not given;
// nothing changes then.
int InitStationDatabase(const InitDbArgs& args, CommandScope& scope);

}  // namespace velnor::station
