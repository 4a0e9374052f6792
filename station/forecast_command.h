// SPDX-License-Identifier: MIT
// velnor-host forecast JOURNAL [--rules FILE] [--chart FILE.png]: the sales
// of a journal replayed under the station's rules in force (windows/cnf.INI)
// and under FILE (default: the staged windows/NewBonus.ini), through the
// engine's own queries, as a table per payment type and fuel with a total
// line; --chart also draws the discount per payment type as a PNG picture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

struct ForecastArgs {
  std::filesystem::path journal;               // as given
  std::optional<std::filesystem::path> rules;  // --rules; none: the staged NewBonus.ini
  std::optional<std::string> chart;            // --chart, as given

  static ForecastArgs From(const CommandArguments& given);
};

// Prints the table (UTF-8) and returns 0; the rule matching's notes go to
// stderr. Loads no module, reads the rule files without creating or changing
// them and records nothing. A journal, rule file or chart that cannot be read
// or written raises (exit 1) before anything is printed.
int RunForecast(const ForecastArgs& args, CommandScope& scope);

}  // namespace velnor::station
