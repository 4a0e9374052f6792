// SPDX-License-Identifier: MIT
#include "station/office_commands.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/discount_list.h"
#include "office/config_publication.h"
#include "office/office_database.h"
#include "office/office_report.h"
#include "office/station_subscription.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/whole_file.h"
#include "postgres/uri.h"
#include "station/chain_membership.h"
#include "station/chart_application.h"
#include "station/errors.h"
#include "station/table_printer.h"
#include "chart/bar_chart.h"
#include "velnor7/cp1251.h"
#include "velnor7/datetime.h"
#include "velnor7/exception.h"

namespace velnor::station {

namespace {

// A URI that names PostgreSQL; `what` names it in the error.
std::string PostgresUri(const std::string& uri, const std::string& what) {
  // Only the redacted form of the rejected URI reaches the message.
  if (!postgres::IsPostgresUri(uri))
    throw UsageError(what + " '" + postgres::RedactedUri(uri) +
                     "' is no PostgreSQL URI (postgresql://...)");
  return uri;
}

// The office database: --office, else $VELNOR_OFFICE.
std::string OfficeUri(const CommandArguments& given) {
  // When --office is given, it is used and VELNOR_OFFICE is not read.
  if (const std::optional<std::string> uri = given.Value("--office")) return PostgresUri(*uri, "--office");
  const char* set = std::getenv("VELNOR_OFFICE");
  // An empty VELNOR_OFFICE counts the same as an unset one.
  if (set == nullptr || *set == '\0')
    throw UsageError("no office database: give --office URI or set VELNOR_OFFICE");
  return PostgresUri(set, "VELNOR_OFFICE");
}

// The bytes of `file` when it reads as a rule file that a station can stage.
std::string RuleFileBytes(const std::string& file) {
  const std::string refused = file + " is not a rule file to publish: ";
  std::string bytes;
  try {
    // The engine's own reader parses the file first, so anything it rejects is refused before the
    // office is contacted.
    HostContext host;
    CDiscountList rules(host);
    rules.ReadFromFile(platform::ModuleTextFromPath(file));
    // Parsing alone is not enough: the file must also have a DISCOUNT_MAIN section.
    if (!platform::IniFile(file).Section("DISCOUNT_MAIN").Exists())
      throw UsageError(refused + "it has no section DISCOUNT_MAIN; nothing published");
    // The published bytes are the file as it is on disk, not a rewrite of the parsed rules.
    if (!platform::ReadWholeFile(file, bytes)) throw UsageError(refused + "it is gone; nothing published");
  } catch (const Exception& e) {
    // Engine errors come in CP1251 and are turned into a UTF-8 UsageError that names the file.
    throw UsageError(refused + Cp1251ToUtf8(e.what()) + "; nothing published");
  }
  return bytes;
}

// A day given as YYYY-MM-DD that the calendar has.
std::optional<std::string> DayOption(const CommandArguments& given, std::string_view option) {
  const std::optional<std::string> day = given.Value(option);
  if (!day) return std::nullopt;
  int year = 0, month = 0, date = 0;
  char rest = 0;
  // The length test and the count of 3 reject trailing text: "2026-12-07x" is 11 long, and any
  // extra character would fill rest and make the count 4.
  const bool shaped = day->size() == 10 && std::sscanf(day->c_str(), "%4d-%2d-%2d%c", &year, &month, &date, &rest) == 3;
  try {
    // A well-shaped but impossible day such as 2026-02-30 makes EncodeDate raise, which is
    // reported as no day of the calendar; the shape error is raised afterwards, outside the try.
    if (shaped) EncodeDate(year, month, date);
  } catch (const Exception&) {
    throw UsageError(std::string(option) + " " + *day + " is no day of the calendar");
  }
  if (!shaped) throw UsageError(std::string(option) + " '" + *day + "' is not of the form 2026-12-07");
  return day;
}

// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Each quote is doubled inside the quotes, so a"b becomes "a""b".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : ",") + CsvField(field);
  // Lines end in CR LF, as RFC 4180 asks.
  return line + "\r\n";
}

// The cells of a report line: station, payment, fuel, rows, litres, bonus
// litres, money.
std::vector<std::string> ReportCells(const office::ReportLine& line, const std::string& station) {
  // The payment cell is left empty when line.station is empty; the station cell comes from the
  // argument, which is how the total prints as "total".
  return {station, line.station.empty() ? "" : std::to_string(line.payment), line.fuel,
          std::to_string(line.rows), line.litres, line.bonusLitres, line.money};
}

// The money of the report per station (groups) and fuel (series).
ui::BarChartData ReportChart(const office::Report& report, const OfficeReportArgs& args) {
  std::vector<std::string> stations, fuels;
  for (const office::ReportLine& line : report.lines) {
    // Stations keep the order in which they first appear; fuels are sorted below, so series
    // colours follow fuel names.
    if (std::find(stations.begin(), stations.end(), line.station) == stations.end()) stations.push_back(line.station);
    if (std::find(fuels.begin(), fuels.end(), line.fuel) == fuels.end()) fuels.push_back(line.fuel);
  }
  std::sort(fuels.begin(), fuels.end());
  ui::BarChartData chart;
  chart.title = QStringLiteral("Продажи по АЗС и видам топлива, руб.");
  QString days = QStringLiteral("все закрытые смены");
  if (args.from) days += QStringLiteral(" с ") + QString::fromStdString(*args.from);
  if (args.to) days += QStringLiteral(" по ") + QString::fromStdString(*args.to);
  // The subtitle joins the days covered, the total row count and the total money text.
  chart.subtitle = QStringLiteral("%1; строк: %2; всего: %3 руб.")
                       .arg(days)
                       .arg(report.total.rows)
                       .arg(QString::fromStdString(report.total.money));
  for (size_t f = 0; f < fuels.size(); ++f)
    chart.series.push_back({QString::fromStdString(fuels[f]), ui::SeriesColour(static_cast<int>(f))});
  for (const std::string& station : stations) {
    // Each group starts with one zero per fuel, in the order of fuels.
    ui::BarGroup group{QString::fromStdString(station), std::vector<int64_t>(fuels.size())};
    for (const office::ReportLine& line : report.lines) {
      if (line.station != station) continue;
      // Every line's fuel was collected above, so find always lands inside fuels and the index is
      // valid.
      const auto fuel = std::find(fuels.begin(), fuels.end(), line.fuel) - fuels.begin();
      // Money is summed in kopecks per station and fuel, so several lines for one pair, such as
      // different payments, add up to one bar.
      group.kopecks[static_cast<size_t>(fuel)] += line.kopecks;
    }
    chart.groups.push_back(std::move(group));
  }
  return chart;
}

std::string VersionText(const std::optional<int64_t>& version) {
  return version ? std::to_string(*version) : "-";
}

std::string Seconds(const std::optional<double>& seconds) {
  if (!seconds) return "-";
  char text[32];
  // One decimal place: 2.34 seconds prints as "2.3 s".
  std::snprintf(text, sizeof text, "%.1f s", *seconds);
  return text;
}

}  // namespace

OfficeInitArgs OfficeInitArgs::From(const CommandArguments& given) {
  // The only positional argument is the office URI, checked to be PostgreSQL before anything
  // connects.
  return {PostgresUri(given.Positional(0), "the office database")};
}

int InitOffice(const OfficeInitArgs& args, CommandScope& scope) {
  office::OfficeDatabase office(args.uri);
  office.CreateTables();
  scope.out << "Office database " << office.Name() << ": office tables created.\n";
  return 0;
}

AddStationArgs AddStationArgs::From(const CommandArguments& given) {
  // Both the office and the station database must be PostgreSQL URIs; the station code is checked
  // by StationCodeArgument.
  return {OfficeUri(given), StationCodeArgument(given.Positional(0)), PostgresUri(given.Positional(1), "the station database")};
}

int AddStation(const AddStationArgs& args, CommandScope& scope) {
  office::OfficeDatabase office(args.office);
  office::AddStation(office, args.code, args.stationUri);
  // The station URI is printed in its redacted form, the same one that URI errors use.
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
  // One row per station from office::Stations; a missing received position or timing shows "-".
  for (const office::StationState& station : office::Stations(office))
    table.AddRow({station.code, station.state, station.receivedLsn.value_or("-"),
                  Seconds(station.secondsSinceMessage), Seconds(station.lagSeconds),
                  std::to_string(station.rows)});
  table.Print(scope.out);
  return 0;
}

PublishConfigArgs PublishConfigArgs::From(const CommandArguments& given) {
  PublishConfigArgs args{OfficeUri(given), given.Positional(0), {}};
  if (const std::optional<std::string> list = given.Value("--stations")) {
    size_t start = 0;
    // Splits on commas: for "A01,B02" the first pass takes "A01", the second finds no comma, takes
    // substr up to npos, "B02", and ends the loop. An empty element reaches StationCodeArgument as
    // empty text.
    for (size_t comma = list->find(','); ; comma = list->find(',', start)) {
      args.stations.push_back(StationCodeArgument(list->substr(start, comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return args;
}

int PublishConfig(const PublishConfigArgs& args, CommandScope& scope) {
  // The file is checked before the office database is opened, so a bad file leaves the office
  // untouched.
  const std::string rules = RuleFileBytes(args.file);
  office::OfficeDatabase office(args.office);
  const office::PublishedConfig published = office::PublishConfig(office, rules, args.stations);
  std::string stations;
  for (const std::string& code : published.stations) stations += (stations.empty() ? "" : ", ") + code;
  // Only the first 12 characters of the checksum are shown.
  scope.out << "Configuration " << published.version << " (" << published.checksum.substr(0, 12)
            << ") published to " << stations << ".\n";
  return 0;
}

OfficeReportArgs OfficeReportArgs::From(const CommandArguments& given) {
  return {OfficeUri(given), DayOption(given, "--from"), DayOption(given, "--to"), given.Value("--csv"),
          given.Value("--chart")};
}

int PrintReport(const OfficeReportArgs& args, CommandScope& scope) {
  office::OfficeDatabase office(args.office);
  const office::Report report = office::MakeReport(office, args.from, args.to);
  const std::vector<std::string> titles = {"station", "payment", "fuel", "rows", "litres", "bonus litres", "money"};
  TablePrinter table({{titles[0]},
                      {titles[1], Align::Right},
                      {titles[2]},
                      {titles[3], Align::Right},
                      {titles[4], Align::Right},
                      {titles[5], Align::Right},
                      {titles[6], Align::Right}});
  // The CSV is built from the same cells as the table, with the titles as its header line.
  std::string csv = CsvLine(titles);
  for (const office::ReportLine& line : report.lines) {
    table.AddRow(ReportCells(line, line.station));
    csv += CsvLine(ReportCells(line, line.station));
  }
  table.AddRow(ReportCells(report.total, "total"));
  csv += CsvLine(ReportCells(report.total, "total"));
  table.Print(scope.out);
  // The CSV goes to its file through platform::ReplaceFile, and only after the table has printed.
  if (args.csv) platform::ReplaceFile(*args.csv, csv);
  // The chart comes last, so a chart that fails does so after the table and any CSV have been
  // written.
  if (args.chart)
    DrawUnderGuiApplication("office report",
                            [&] { ui::SaveBarChart(ReportChart(report, args), QString::fromStdString(*args.chart)); });
  return 0;
}

OfficeConfigsArgs OfficeConfigsArgs::From(const CommandArguments& given) { return {OfficeUri(given)}; }

int ListConfigs(const OfficeConfigsArgs& args, CommandScope& scope) {
  office::OfficeDatabase office(args.office);
  TablePrinter table({{"station"},
                      {"desk"},
                      {"published", Align::Right},
                      {"staged", Align::Right},
                      {"in force", Align::Right}});
  for (const office::ConfigState& state : office::Configs(office))
    table.AddRow({state.station, state.desk.empty() ? "-" : state.desk, std::to_string(state.published),
                  VersionText(state.staged), VersionText(state.inForce)});
  table.Print(scope.out);
  return 0;
}

}  // namespace velnor::station
