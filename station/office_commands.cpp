#include "station/office_commands.h"

#include <cstdio>
#include <cstdlib>

#include "office/office_database.h"
#include "office/station_subscription.h"
#include "postgres/uri.h"
#include "station/errors.h"
#include "station/table_printer.h"

namespace velnor::station {

namespace {

// A URI that names PostgreSQL; `what` names it in the error.
std::string PostgresUri(const std::string& uri, const std::string& what) {
  if (!postgres::IsPostgresUri(uri))
    throw UsageError(what + " '" + postgres::RedactedUri(uri) +
                     "' is no PostgreSQL URI (postgresql://...)");
  return uri;
}

// The office database: --office, else $VELNOR_OFFICE.
std::string OfficeUri(const CommandArguments& given) {
  if (const std::optional<std::string> uri = given.Value("--office")) return PostgresUri(*uri, "--office");
  const char* set = std::getenv("VELNOR_OFFICE");
  if (set == nullptr || *set == '\0')
    throw UsageError("no office database: give --office URI or set VELNOR_OFFICE");
  return PostgresUri(set, "VELNOR_OFFICE");
}

office::StationCode CodeArgument(const CommandArguments& given, size_t index) {
  const std::optional<office::StationCode> code = office::StationCode::Parse(given.Positional(index));
  if (!code)
    throw UsageError("'" + given.Positional(index) + "' is no station code (" + office::StationCode::kRule +
                     ")");
  return *code;
}

std::string Seconds(const std::optional<double>& seconds) {
  if (!seconds) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", *seconds);
  return text;
}

}  // namespace

OfficeInitArgs OfficeInitArgs::From(const CommandArguments& given) {
  return {PostgresUri(given.Positional(0), "the office database")};
}

int InitOffice(const OfficeInitArgs& args, CommandScope& scope) {
  office::OfficeDatabase office(args.uri);
  office.CreateTables();
  scope.out << "Office database " << office.Name() << ": office tables created.\n";
  return 0;
}

AddStationArgs AddStationArgs::From(const CommandArguments& given) {
  return {OfficeUri(given), CodeArgument(given, 0), PostgresUri(given.Positional(1), "the station database")};
}

int AddStation(const AddStationArgs& args, CommandScope& scope) {
  office::OfficeDatabase office(args.office);
  office::AddStation(office, args.code, args.stationUri);
  scope.out << "Station " << args.code.Text() << " (" << postgres::RedactedUri(args.stationUri)
            << "): the office subscribes to its bonus rows, the station to its configurations.\n";
  return 0;
}

OfficeStationsArgs OfficeStationsArgs::From(const CommandArguments& given) { return {OfficeUri(given)}; }

int ListStations(const OfficeStationsArgs& args, CommandScope& scope) {
  office::OfficeDatabase office(args.office);
  TablePrinter table({{"station"},
                      {"state"},
                      {"received"},
                      {"last message", Align::Right},
                      {"lag", Align::Right},
                      {"rows", Align::Right}});
  for (const office::StationState& station : office::Stations(office))
    table.AddRow({station.code, station.state, station.receivedLsn.value_or("-"),
                  Seconds(station.secondsSinceMessage), Seconds(station.lagSeconds),
                  std::to_string(station.rows)});
  table.Print(scope.out);
  return 0;
}

}  // namespace velnor::station
