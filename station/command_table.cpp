// SPDX-License-Identifier: MIT
#include "station/command_table.h"

#include <algorithm>

#include "station/check_command.h"
#include "station/config_fetch.h"
#include "station/command_arguments.h"
#include "station/database_upgrade.h"
#include "station/demo.h"
#include "station/errors.h"
#include "station/forecast_command.h"
#include "station/init_db.h"
#include "station/office_commands.h"
#include "station/pending_commands.h"
#include "station/query_commands.h"
#include "station/rule_commands.h"
#include "station/run_command.h"
#include "station/sale_command.h"
#include "station/shift_commands.h"

namespace velnor::station {

namespace {

// Declared and never defined, it serves only inside decltype. Overload deduction pulls Args out of
// the parameter const Args& of a handler's function pointer, so a handler with any other signature
// fails to compile in Bind.
template <typename Args>
Args ArgsOf(int (*)(const Args&, CommandScope&));

// The bind step of a handler `int Handler(const Args&, CommandScope&)`: its
// Args read from the command line, then kept for the run.
template <auto handler>
Runnable Bind(const CommandArguments& given) {
  using Args = decltype(ArgsOf(handler));
  // Args::From runs now, while the command line is parsed, so every conversion or count error
  // raises before any module is loaded. The lambda keeps the parsed Args by value and calls the
  // handler only later, when it is given a scope.
  return [args = Args::From(given)](CommandScope& scope) { return handler(args, scope); };
}

// Options shared by several entries. A CommandOption holds string_views, and these point at string
// literals, which live for the whole program.
const CommandOption kWide{"--wide", ""};
const CommandOption kSub{"--sub", "S"};
const CommandOption kOwnArg{"--own-arg", "N"};
// init-db and upgrade-db both take --desk-role and --station-code.
const CommandOption kDeskRole{"--desk-role", "NAME"};
const CommandOption kStationCode{"--station-code", "CODE"};
// Every office command except office init-db takes --office URI.
const CommandOption kOffice{"--office", "URI"};
// One refusal message shared by all the office commands.
constexpr std::string_view kOfficeNotInRun = "office commands work on the office database, not on a loaded station";

}  // namespace

// Built once on the first call and never changed afterwards. Each entry sets only what differs
// from CommandEntry's defaults. Fields left out keep required 0 (every positional argument
// optional, as for config and pending), no options or summary, Needs::kModule, and an empty
// refusedInRun, which allows the command as a line of run. An entry without a summary shows only
// its syntax in the usage text.
const std::vector<CommandEntry>& Commands() {
  static const std::vector<CommandEntry> commands = {
      {.name = "init",
       .summary = {"Init; prints the number of rules loaded"},
       .bind = Bind<ReloadRules>},
      {.name = "discount",
       .positional = {"CODE", "FUEL", "QTY"},
       .required = 3,
       .options = {kSub, kWide},
       .bind = Bind<PrintDiscount>},
      {.name = "price",
       .positional = {"CODE", "FUEL", "QTY"},
       .required = 3,
       .options = {kSub, {"--unrounded", ""}, kOwnArg, kWide},
       .bind = Bind<PrintPrice>},
      {.name = "litres",
       .positional = {"CODE", "FUEL", "AMOUNT"},
       .required = 3,
       .options = {{"--qty", "Q"}, kSub, kOwnArg, kWide},
       .bind = Bind<PrintLitres>},
      {.name = "bonus",
       .positional = {"CODE", "FUEL", "QTY"},
       .required = 3,
       .options = {kSub, kWide},
       .bind = Bind<PrintBonus>},
      {.name = "sale",
       .positional = {"CODE", "FUEL", "VOLUME", "QTY", "AMOUNT"},
       .required = 5,
       .options = {{"--ka", "N"}, kSub, kWide},
       .bind = Bind<RecordSale>},
      {.name = "totals",
       .summary = {"the sale totals in the registry, then the",
                   "pending ones (as pending lists them)"},
       .bind = Bind<PrintTotals>},
      {.name = "pending",
       .positional = {"settle|keep|drop", "NAME"},
       .summary = {"the totals of a final close still on their way",
                   "to the bonus table; settle: settles them, exit 1",
                   "naming those left; keep NAME / drop NAME: the",
                   "operator found an undecided total's row missing",
                   "from the table (post it) or in it (forget it)"},
       .bind = Bind<Pending>},
      {.name = "close-shift",
       .positional = {"SHIFT"},
       .required = 1,
       .options = {{"--final", ""}},
       .summary = {"SaveBonusTable, then that shift's rows"},
       .bind = Bind<CloseShift>},
      {.name = "copy-cnf",
       .positional = {"SOURCE", "DEST"},
       .required = 2,
       .options = {{"--erase", ""}},
       .summary = {"CopyCnfFile"},
       .bind = Bind<CopyRuleFile>},
      {.name = "config",
       .positional = {"CURRENT", "NEW"},
       .summary = {"ConfigDiscount, or ConfigDiscountEx"},
       .bind = Bind<Configure>},
      {.name = "run",
       .positional = {"FILE|-"},
       .required = 1,
       .summary = {"one command per line, one module load"},
       .refusedInRun = "'run' cannot be used inside run",
       .bind = Bind<RunFile>},
      {.name = "demo",
       .positional = {"DIR"},
       .summary = {"creates a demo station and runs a shift"},
       .needs = Needs::kNothing,
       .refusedInRun = "'demo' cannot be used inside run",
       .bind = Bind<RunDemo>},
      {.name = "init-db",
       .options = {{"--demo", ""}, kDeskRole, kStationCode},
       .summary = {"creates the station tables in the station",
                   "database (with the demo contracts); on",
                   "PostgreSQL the desk role NAME (velnor_desk)",
                   "may read the contracts and read, add and",
                   "change bonus rows, nothing else; with",
                   "--station-code the database is chain station",
                   "CODE (PostgreSQL only)"},
       .needs = Needs::kStation,
       .refusedInRun = "init-db creates the station database and cannot run on a loaded station",
       .bind = Bind<InitStationDatabase>},
      {.name = "upgrade-db",
       .options = {kDeskRole, kStationCode},
       .summary = {"brings the station tables that an older",
                   "velnor-host made up to date, keeping every row,",
                   "and gives the desk role its rights as init-db;",
                   "with --station-code the database joins a chain",
                   "as station CODE, its rows taking the code"},
       .needs = Needs::kStation,
       .refusedInRun = "upgrade-db changes the station database and cannot run on a loaded station",
       .bind = Bind<UpgradeStationDatabase>},
      {.name = "forecast",
       .positional = {"JOURNAL"},
       .required = 1,
       .options = {{"--rules", "FILE"}, {"--chart", "FILE.png"}},
       .summary = {"the sales of JOURNAL (CSV) replayed under the",
                   "rules in force and under FILE (default: the",
                   "staged NewBonus.ini): sales, litres, money and",
                   "discount now and new per payment type and fuel;",
                   "--chart draws the discounts as a PNG picture"},
       .needs = Needs::kStation,
       .bind = Bind<RunForecast>},
      {.name = "fetch-config",
       .summary = {"on a chain station: stages the newest",
                   "configuration the office sent (NewBonus.ini,",
                   "IsUpdate) for the next final close to put in",
                   "force, and records what the desk did with it"},
       .needs = Needs::kStation,
       .refusedInRun = "fetch-config changes the staged configuration and cannot run on a loaded station",
       .bind = Bind<FetchConfig>},
      {.name = "check",
       .positional = {"FILE"},
       .summary = {"the rule check of FILE (default: the station's",
                   "cnf.INI) against the station's host data, one",
                   "finding per line; exit 1 when one is an error"},
       .needs = Needs::kStation,
       .bind = Bind<CheckRuleFile>},
      {.name = "office init-db",
       .positional = {"URI"},
       .required = 1,
       .summary = {"creates the office tables of a chain of",
                   "stations in the PostgreSQL database URI"},
       .needs = Needs::kNothing,
       .refusedInRun = kOfficeNotInRun,
       .bind = Bind<InitOffice>},
      {.name = "office add-station",
       .positional = {"CODE", "URI"},
       .required = 2,
       .options = {kOffice},
       .summary = {"subscribes the office to chain station CODE",
                   "(its database at URI, as its administrator)",
                   "and the station to its configurations"},
       .needs = Needs::kNothing,
       .refusedInRun = kOfficeNotInRun,
       .bind = Bind<AddStation>},
      {.name = "office stations",
       .options = {kOffice},
       .summary = {"every station of the office with the state and",
                   "lag of its replication, as the server reports them"},
       .needs = Needs::kNothing,
       .refusedInRun = kOfficeNotInRun,
       .bind = Bind<ListStations>},
      {.name = "office publish-config",
       .positional = {"FILE"},
       .required = 1,
       .options = {{"--stations", "CODE,..."}, kOffice},
       .summary = {"sends the rule file FILE to the stations named",
                   "(default: all) as the next configuration version;",
                   "a file that is no rule file is refused"},
       .needs = Needs::kNothing,
       .refusedInRun = kOfficeNotInRun,
       .bind = Bind<PublishConfig>},
      {.name = "office report",
       .options = {{"--from", "DATE"}, {"--to", "DATE"}, {"--csv", "FILE"}, {"--chart", "FILE.png"}, kOffice},
       .summary = {"the closed shifts' totals per station, payment",
                   "type and fuel, with a total line, of the days",
                   "DATE to DATE (YYYY-MM-DD); --csv writes them as",
                   "CSV, --chart the money as a PNG bar chart"},
       .needs = Needs::kNothing,
       .refusedInRun = kOfficeNotInRun,
       .bind = Bind<PrintReport>},
      {.name = "office configs",
       .options = {kOffice},
       .summary = {"per station and desk, the newest configuration",
                   "published, staged and in force"},
       .needs = Needs::kNothing,
       .refusedInRun = kOfficeNotInRun,
       .bind = Bind<ListConfigs>},
  };
  // The vector never changes after it is built, so pointers to its entries, such as those
  // LookUpCommand returns, stay valid for the rest of the program.
  return commands;
}

// Completion calls this and treats nullptr as "nothing to offer"; FindCommand is the variant that
// raises for an unknown name.
const CommandEntry* LookUpCommand(std::string_view name) {
  const std::vector<CommandEntry>& commands = Commands();
  // A linear search for the exact name. An office command matches only as one string with a single
  // blank, "office stations", so "office" alone finds nothing and the result is nullptr.
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const CommandEntry& entry) { return entry.name == name; });
  return found == commands.end() ? nullptr : &*found;
}

const CommandEntry& FindCommand(std::string_view name) {
  const CommandEntry* found = LookUpCommand(name);
  // The message quotes the name as given, including both words of a two-word name.
  if (found == nullptr) throw UsageError("unknown command '" + std::string(name) + "'");
  return *found;
}

BoundCommand ParseCommand(const std::vector<std::string>& arguments) {
  // CommandArguments reads the arguments, and given.Entry() is the entry it settled on, a pointer
  // into the static table. The bind call runs straight away, so usage errors from CommandArguments
  // or Args::From leave this function before anything runs. The returned Runnable carries the
  // parsed Args.
  const CommandArguments given(arguments);
  return {&given.Entry(), given.Entry().bind(given)};
}

}  // namespace velnor::station
