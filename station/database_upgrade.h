// SPDX-License-Identifier: MIT
// `velnor-host upgrade-db`: brings the station tables of a station database
// made by an older velnor-host up to date (BonusTable's TransferId column and
// its unique index), keeping every row, and on PostgreSQL gives the desk role
// its rights (desk_role.h), in one transaction; run again, it finds nothing to
// do. The module is not loaded.
#pragma once

#include "station/command_arguments.h"
#include "station/command_scope.h"
#include "station/desk_role.h"
#include "station/chain_membership.h"

namespace velnor::station {

struct UpgradeDbArgs {
  DeskRole deskRole;
  std::optional<office::StationCode> stationCode;  // --station-code: joins a chain

  static UpgradeDbArgs From(const CommandArguments& given) {
    return {DeskRole::From(given), StationCodeOption(given)};
  }
};

// Raises UsageError when the database holds no station bonus table (none, or
// one without the station's columns) or the desk role is missing or unfit,
// velnor::Exception when the change cannot be made; nothing changes then.
int UpgradeStationDatabase(const UpgradeDbArgs& args, CommandScope& scope);

}  // namespace velnor::station
