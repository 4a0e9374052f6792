// SPDX-License-Identifier: MIT
// velnor-host's office commands: they only read their arguments, call the
// office layer and print what it gives. The office database is the URI of
// --office, else of $VELNOR_OFFICE (init-db names it itself); a password
// there is better kept in a libpq password file (passfile=) than on the
// command line, and the stations' servers reach the office by the same URI.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "office/station_code.h"
#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

// office init-db URI
struct OfficeInitArgs {
  std::string uri;
  static OfficeInitArgs From(const CommandArguments& given);
};
int InitOffice(const OfficeInitArgs& args, CommandScope& scope);

// office add-station CODE URI [--office URI]
struct AddStationArgs {
  std::string office;
  office::StationCode code;
  std::string stationUri;
  static AddStationArgs From(const CommandArguments& given);
};
int AddStation(const AddStationArgs& args, CommandScope& scope);

// office stations [--office URI]
struct OfficeStationsArgs {
  std::string office;
  static OfficeStationsArgs From(const CommandArguments& given);
};
int ListStations(const OfficeStationsArgs& args, CommandScope& scope);

// office publish-config FILE [--stations CODE,...] [--office URI]: FILE must
// read as a rule file of this format (its DISCOUNT_MAIN section, its rules
// as the module loads them), else nothing is published.
struct PublishConfigArgs {
  std::string office;
  std::string file;
  std::vector<office::StationCode> stations;  // none: every station
  static PublishConfigArgs From(const CommandArguments& given);
};
int PublishConfig(const PublishConfigArgs& args, CommandScope& scope);

// office report [--from DATE] [--to DATE] [--csv FILE] [--chart FILE.png]
// [--office URI]: the closed shifts' totals per station, payment type and
// fuel with a total line; --csv writes them as CSV (RFC 4180, UTF-8),
// --chart the money per station and fuel as bars in the forecast's style.
struct OfficeReportArgs {
  std::string office;
  std::optional<std::string> from, to;  // YYYY-MM-DD
  std::optional<std::string> csv, chart;
  static OfficeReportArgs From(const CommandArguments& given);
};
int PrintReport(const OfficeReportArgs& args, CommandScope& scope);

// office configs [--office URI]
struct OfficeConfigsArgs {
  std::string office;
  static OfficeConfigsArgs From(const CommandArguments& given);
};
int ListConfigs(const OfficeConfigsArgs& args, CommandScope& scope);

}  // namespace velnor::station
