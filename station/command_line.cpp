#include "station/command_line.h"

#include <limits>
#include <map>
#include <set>

#include "station/errors.h"
#include "station/module_text.h"
#include "velnor7/numtext.h"

namespace velnor::station {

namespace {

struct CommandSyntax {
  CommandName name;
  size_t leastPositional;
  size_t mostPositional;
  std::set<std::string> flags;   // options without a value
  std::set<std::string> valued;  // options with one value
};

const std::map<std::string, CommandSyntax>& Syntaxes() {
  static const std::map<std::string, CommandSyntax> syntaxes = {
      {"init", {CommandName::Init, 0, 0, {}, {}}},
      {"discount", {CommandName::Discount, 3, 3, {"--wide"}, {"--sub"}}},
      {"price", {CommandName::Price, 3, 3, {"--wide", "--unrounded"}, {"--sub", "--own-arg"}}},
      {"litres", {CommandName::Litres, 3, 3, {"--wide"}, {"--qty", "--sub", "--own-arg"}}},
      {"bonus", {CommandName::Bonus, 3, 3, {"--wide"}, {"--sub"}}},
      {"sale", {CommandName::Sale, 5, 5, {"--wide"}, {"--ka", "--sub"}}},
      {"totals", {CommandName::Totals, 0, 0, {}, {}}},
      {"close-shift", {CommandName::CloseShift, 1, 1, {"--final"}, {}}},
      {"copy-cnf", {CommandName::CopyCnf, 2, 2, {"--erase"}, {}}},
      {"config", {CommandName::Config, 0, 2, {}, {}}},
      {"run", {CommandName::Run, 1, 1, {}, {}}},
      {"demo", {CommandName::Demo, 0, 1, {}, {}}},
      {"init-db", {CommandName::InitDb, 0, 0, {"--demo"}, {}}},
      {"forecast", {CommandName::Forecast, 1, 1, {}, {"--rules", "--chart"}}},
      {"check", {CommandName::Check, 0, 1, {}, {}}},
  };
  return syntaxes;
}

bool IsOption(const std::string& argument) { return argument.starts_with("--"); }

int64_t Integer(const std::string& text, const std::string& what, int64_t least, int64_t most) {
  int64_t value = 0;
  if (!TryStrToInt(text, value)) throw UsageError(what + " '" + text + "' is not an integer");
  if (value < least || value > most)
    throw UsageError(what + " " + text + " is outside " + std::to_string(least) + ".." +
                     std::to_string(most));
  return value;
}

uint8_t Byte(const std::string& text, const std::string& what) {
  return static_cast<uint8_t>(Integer(text, what, 0, 255));
}

long double Number(const std::string& text, const std::string& what) {
  long double value = 0;
  if (!TryStrToFloat(text, value)) throw UsageError(what + " '" + text + "' is not a number");
  return value;
}

// The payment code: any Integer for the Integer-code exports, a Byte otherwise.
int32_t Code(const std::string& text, bool wide) {
  const int64_t code = Integer(text, "CODE", std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
  if (!wide && (code < 0 || code > 255))
    throw UsageError("CODE " + text +
                     " does not fit the Byte code of this export; --wide calls the Integer-code one");
  return static_cast<int32_t>(code);
}

}  // namespace

GlobalOptions ParseGlobalOptions(const std::vector<std::string>& arguments) {
  GlobalOptions options;
  size_t i = 0;
  const auto value = [&](const std::string& option) {
    if (i + 1 >= arguments.size()) throw UsageError(option + " needs a value");
    return arguments[++i];
  };
  for (; i < arguments.size() && IsOption(arguments[i]); ++i) {
    const std::string& option = arguments[i];
    if (option == "--station") {
      options.station = value(option);
    } else if (option == "--module") {
      options.module = value(option);
    } else if (option == "--exact") {
      options.exact = true;
    } else if (option == "--help") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else {
      throw UsageError("unknown option " + option);
    }
  }
  options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  if (options.command.empty() && !options.help && !options.version) throw UsageError("no command given");
  return options;
}

Command ParseCommand(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw UsageError("no command given");
  const auto found = Syntaxes().find(arguments[0]);
  if (found == Syntaxes().end()) throw UsageError("unknown command '" + arguments[0] + "'");
  const std::string& commandName = found->first;
  const CommandSyntax& syntax = found->second;

  std::vector<std::string> positional;
  std::set<std::string> flags;
  std::map<std::string, std::string> values;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!IsOption(argument)) {
      positional.push_back(argument);
    } else if (syntax.flags.contains(argument)) {
      if (!flags.insert(argument).second) throw UsageError(argument + " is given twice");
    } else if (syntax.valued.contains(argument)) {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      if (!values.emplace(argument, arguments[++i]).second)
        throw UsageError(argument + " is given twice");
    } else {
      throw UsageError(commandName + ": unknown option " + argument);
    }
  }
  if (positional.size() < syntax.leastPositional || positional.size() > syntax.mostPositional)
    throw UsageError(commandName + ": wrong number of arguments (see --help)");

  Command command;
  command.name = syntax.name;
  command.wide = flags.contains("--wide");
  command.unrounded = flags.contains("--unrounded");
  command.final = flags.contains("--final");
  command.erase = flags.contains("--erase");
  command.demo = flags.contains("--demo");
  if (values.contains("--sub")) command.subType = InputText(values["--sub"], "--sub");
  if (values.contains("--own-arg")) command.ownPriceArg = Byte(values["--own-arg"], "--own-arg");
  if (values.contains("--ka")) command.kaArg = Byte(values["--ka"], "--ka");
  if (values.contains("--qty")) command.litresQuantity = Number(values["--qty"], "--qty");
  if (values.contains("--rules")) command.rulesFile = values["--rules"];
  if (values.contains("--chart")) command.chartFile = values["--chart"];

  switch (syntax.name) {
    case CommandName::Discount:
    case CommandName::Price:
    case CommandName::Bonus:
      command.code = Code(positional[0], command.wide);
      command.fuel = InputText(positional[1], "FUEL");
      command.quantity = Number(positional[2], "QTY");
      break;
    case CommandName::Litres:
      command.code = Code(positional[0], command.wide);
      command.fuel = InputText(positional[1], "FUEL");
      command.amount = Number(positional[2], "AMOUNT");
      break;
    case CommandName::Sale:
      command.code = Code(positional[0], command.wide);
      command.fuel = InputText(positional[1], "FUEL");
      command.volume = Number(positional[2], "VOLUME");
      command.quantity = Number(positional[3], "QTY");
      command.amount = Number(positional[4], "AMOUNT");
      break;
    case CommandName::CloseShift:
      command.shift = static_cast<int32_t>(Integer(positional[0], "SHIFT",
                                                   std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
      break;
    case CommandName::Config:
      if (positional.size() == 1) throw UsageError("config: give both CURRENT and NEW, or neither");
      command.files = positional;
      break;
    default:
      command.files = positional;
      break;
  }
  return command;
}

const char* UsageText() {
  return "usage: velnor-host [--station DIR] [--module PATH] [--exact] COMMAND [ARGS]\n"
         "       velnor-host --help | --version\n"
         "Options:\n"
         "  --station DIR    the station directory (station.conf, windows/, registry.db, and\n"
         "                   azs.db unless station.conf names another station database)\n"
         "  --module PATH    the module to load instead of the installed Velnor7.so\n"
         "  --exact          results with 21 significant digits, not the general form\n"
         "  --help           this text;  --version  the version\n"
         "Commands:\n"
         "  init                                   Init; prints the number of rules loaded\n"
         "  discount CODE FUEL QTY [--sub S] [--wide]\n"
         "  price    CODE FUEL QTY [--sub S] [--unrounded] [--own-arg N] [--wide]\n"
         "  litres   CODE FUEL AMOUNT [--qty Q] [--sub S] [--own-arg N] [--wide]\n"
         "  bonus    CODE FUEL QTY [--sub S] [--wide]\n"
         "  sale     CODE FUEL VOLUME QTY AMOUNT [--ka N] [--sub S] [--wide]\n"
         "  totals                                 the sale totals in the registry\n"
         "  close-shift SHIFT [--final]            SaveBonusTable, then that shift's rows\n"
         "  copy-cnf SOURCE DEST [--erase]         CopyCnfFile\n"
         "  config [CURRENT NEW]                   ConfigDiscount, or ConfigDiscountEx\n"
         "  run FILE|-                             one command per line, one module load\n"
         "  demo [DIR]                             creates a demo station and runs a shift\n"
         "  init-db [--demo]                       creates the station tables in the station\n"
         "                                         database (with the demo contracts)\n"
         "  forecast JOURNAL [--rules FILE] [--chart FILE.png]\n"
         "                                         the sales of JOURNAL (CSV) replayed under the\n"
         "                                         rules in force and under FILE (default: the\n"
         "                                         staged NewBonus.ini): sales, litres, money and\n"
         "                                         discount now and new per payment type and fuel;\n"
         "                                         --chart draws the discounts as a PNG picture\n"
         "  check [FILE]                           the rule check of FILE (default: the station's\n"
         "                                         cnf.INI) against the station's host data, one\n"
         "                                         finding per line; exit 1 when one is an error\n"
         "The station directory is --station, else $VELNOR_STATION, else the current one;\n"
         "the module is --module, else $VELNOR_MODULE, else ../lib/velnor7/Velnor7.so beside\n"
         "this program (in its build tree: the one the build made).\n";
}

}  // namespace velnor::station
