// `velnor-host upgrade-db`: brings the station tables of a station database
// made by an older velnor-host up to date (BonusTable's TransferId column and
// its unique index), keeping every row; run again, it finds nothing to do.
// The module is not loaded.
#pragma once

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

struct UpgradeDbArgs {
  static UpgradeDbArgs From(const CommandArguments&) { return {}; }
};

// Raises UsageError when the database holds no station bonus table (none, or
// one without the station's columns: nothing changes), velnor::Exception when
// the change cannot be made (then nothing changes either).
int UpgradeStationDatabase(const UpgradeDbArgs& args, CommandScope& scope);

}  // namespace velnor::station
