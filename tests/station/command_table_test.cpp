// SPDX-License-Identifier: MIT
// velnor-host's command table: what a command line binds to (the handlers'
// arguments, as the exports take them), the usage errors it raises before
// anything runs, and the usage text made from the table.
#include "station/command_table.h"

#include <gtest/gtest.h>

#include "station/command_arguments.h"
#include "station/command_line.h"
#include "station/errors.h"
#include "station/forecast_command.h"
#include "station/query_commands.h"
#include "station/sale_command.h"
#include "velnor7/cp1251.h"

namespace velnor::station {
namespace {

using Arguments = std::vector<std::string>;

// Expected texts are written in UTF-8 and compared in CP1251, the encoding the parsed arguments
// hold.
std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

// "Null", or the elements of an array: "['ООО Альфа', True]".
std::string Describe(const Variant& params) {
  // Null stays Null; otherwise each element from LowBound to HighBound is printed as True/False if
  // Boolean, or as its CP1251 text turned back into quoted UTF-8.
  if (params.IsNull()) return "Null";
  std::string text = "[";
  for (int i = params.LowBound(); i <= params.HighBound(); ++i) {
    // A separator goes before every element but the first.
    if (i > params.LowBound()) text += ", ";
    const Variant& element = params[i];
    text += element.IsBoolean() ? (element.ToBool() ? "True" : "False")
                                : "'" + Cp1251ToUtf8(element.StringRef()) + "'";
  }
  return text + "]";
}

// The positionals are CODE, FUEL and QTY. --wide, --sub, --unrounded and --own-arg fill the
// remaining fields, and FUEL and --sub arrive converted to CP1251.
TEST(CommandTableTest, QueriesTakeTheirArgumentsAsTheExportsDo) {
  const QueryArgs price = QueryArgs::From(CommandArguments(
      {"price", "300", "А-92", "10.5", "--wide", "--sub", "ООО Альфа", "--unrounded", "--own-arg", "7"}));
  EXPECT_EQ(price.terms.code, 300);
  EXPECT_TRUE(price.terms.wide);
  EXPECT_EQ(price.terms.fuel, Cp("А-92"));
  EXPECT_EQ(price.terms.subType, Cp("ООО Альфа"));
  EXPECT_EQ(price.quantity, 10.5L);
  EXPECT_TRUE(price.unrounded);
  EXPECT_EQ(price.ownPriceArg, 7);
  EXPECT_FALSE(price.litresQuantity);

  // For litres the third positional is the amount, and the litre count comes only from --qty.
  const QueryArgs litres =
      QueryArgs::From(CommandArguments({"litres", "-1", "ДТ", "1000", "--qty", "20", "--wide"}));
  EXPECT_EQ(litres.terms.code, -1);
  EXPECT_EQ(litres.quantity, 1000.0L);  // the AMOUNT
  EXPECT_EQ(litres.litresQuantity, 20.0L);
  // subType tests false when --sub is not given.
  EXPECT_FALSE(litres.terms.subType);

  // sale's positionals are CODE, FUEL, VOLUME, QTY and AMOUNT.
  const SaleArgs sale = SaleArgs::From(
      CommandArguments({"sale", "4", "ДТ", "10", "9.5", "600", "--ka", "1", "--sub", ""}));
  EXPECT_EQ(sale.terms.code, 4);
  EXPECT_FALSE(sale.terms.wide);
  EXPECT_EQ(sale.volume, 10.0L);
  EXPECT_EQ(sale.quantity, 9.5L);
  EXPECT_EQ(sale.amount, 600.0L);
  EXPECT_EQ(sale.kaArg, 1);
  // An empty --sub still counts as given, unlike a missing one.
  EXPECT_EQ(sale.terms.subType, "");  // given, though empty
}

// Params yields Null when neither --sub nor --unrounded is given. --sub gives a one-string array,
// and --unrounded adds True as a second element, with '' standing in for a missing sub-type.
TEST(CommandTableTest, SaleParametersOfTheSubTypeAndRounding) {
  const std::vector<std::pair<Arguments, std::string>> cases = {
      {{"price", "0", "А-92", "1"}, "Null"},
      {{"price", "0", "А-92", "1", "--sub", "ООО Альфа"}, "['ООО Альфа']"},
      {{"price", "0", "А-92", "1", "--sub", ""}, "['']"},
      {{"price", "0", "А-92", "1", "--sub", "ООО Альфа", "--unrounded"}, "['ООО Альфа', True]"},
      {{"price", "0", "А-92", "1", "--unrounded"}, "['', True]"},
  };
  for (const auto& [arguments, params] : cases) {
    const QueryArgs args = QueryArgs::From(CommandArguments(arguments));
    EXPECT_EQ(Describe(args.terms.Params(args.unrounded)), params);
  }
}

// File names are compared in UTF-8, not converted to CP1251. A missing --rules tests false.
TEST(CommandTableTest, ForecastFilesAreKeptAsGiven) {
  const ForecastArgs args = ForecastArgs::From(
      CommandArguments({"forecast", "журнал.csv", "--chart", "f.png", "--rules", "new.ini"}));
  EXPECT_EQ(args.journal, "журнал.csv");
  EXPECT_EQ(args.rules, "new.ini");
  EXPECT_EQ(args.chart, "f.png");
  EXPECT_FALSE(ForecastArgs::From(CommandArguments({"forecast", "j.csv"})).rules);
}

// Messages are matched by prefix, so detail after "FUEL: " or "DEST: " may vary. The CODE range
// depends on the export: discount without --wide takes a Byte, so -1 is refused, and with --wide
// 2147483648 is one past the int32 range. A password in a URI is shown masked as ***.
TEST(CommandTableTest, UsageErrorsRaiseWhileParsing) {
  const std::vector<std::pair<Arguments, std::string>> cases = {
      {{}, "no command given"},
      {{"Init"}, "unknown command 'Init'"},
      {{"totals", "1"}, "totals: wrong number of arguments (see --help)"},
      {{"check", "a.ini", "b.ini"}, "check: wrong number of arguments (see --help)"},
      {{"demo", "a", "b"}, "demo: wrong number of arguments (see --help)"},
      {{"discount", "0", "А-92", "1", "--unrounded"}, "discount: unknown option --unrounded"},
      {{"price", "0", "А-92", "1", "--wide", "--wide"}, "--wide is given twice"},
      {{"price", "0", "А-92", "1", "--sub", "a", "--sub", "b"}, "--sub is given twice"},
      {{"sale", "0", "А-92", "1", "1", "50", "--ka"}, "--ka needs a value"},
      {{"discount", "-1", "А-92", "1"}, "CODE -1 does not fit the Byte code of this export"},
      {{"discount", "2147483648", "А-92", "1", "--wide"},
       "CODE 2147483648 is outside -2147483648..2147483647"},
      {{"bonus", "0x1", "А-92", "1"}, "CODE '0x1' is not an integer"},
      {{"bonus", "0", "А-92", "1,5"}, "QTY '1,5' is not a number"},
      {{"sale", "0", "А-92", "x", "1", "50"}, "VOLUME 'x' is not a number"},
      {{"sale", "0", "А-92", "1", "1", "50", "--ka", "-1"}, "--ka -1 is outside 0..255"},
      {{"discount", "0", "\xFF", "1"}, "FUEL: "},
      {{"copy-cnf", "a", "\xFF"}, "DEST: "},
      {{"config", "a.ini"}, "config: give both CURRENT and NEW, or neither"},
      {{"office"}, "unknown command 'office'"},
      {{"office", "bogus"}, "unknown command 'office bogus'"},
      {{"office", "init-db"}, "office init-db: wrong number of arguments (see --help)"},
      {{"office", "init-db", "/tmp/office.db"}, "the office database '/tmp/office.db' is no PostgreSQL URI"},
      {{"office", "stations", "--office", "postgresql://u:secret@x/db", "--desk-role", "a"},
       "office stations: unknown option --desk-role"},
      {{"office", "add-station", "Msk", "postgresql://x/db", "--office", "postgresql://x/o"},
       "'Msk' is no station code"},
      {{"office", "add-station", "msk", "postgres:u:secret@x", "--office", "postgresql://x/o"},
       "the station database 'postgres:***@x' is no PostgreSQL URI"},
  };
  // A line that parses is a failure. Only UsageError is caught, so any other exception type also
  // fails the test.
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments.empty() ? "(none)" : arguments.front());
    try {
      ParseCommand(arguments);
      ADD_FAILURE() << "no error";
    } catch (const UsageError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(message)) << e.what();
    }
  }
}

// The whole table is checked. An entry that needs nothing must give a reason it is refused inside
// run, no entry requires more positionals than it declares, and FindCommand returns that very
// entry, so names are unique.
TEST(CommandTableTest, CommandsThatCannotRunOnALoadedSessionAreRefusedInsideRun) {
  for (const CommandEntry& entry : Commands()) {
    SCOPED_TRACE(entry.name);
    if (entry.needs == Needs::kNothing) {
      EXPECT_FALSE(entry.refusedInRun.empty());
    }
    EXPECT_LE(entry.required, entry.positional.size());
    EXPECT_EQ(&FindCommand(entry.name), &entry);  // one entry per name
  }
  for (const char* name : {"run", "demo", "init-db"})
    EXPECT_FALSE(FindCommand(name).refusedInRun.empty()) << name;
  for (const char* name : {"forecast", "check", "init", "sale"})
    EXPECT_TRUE(FindCommand(name).refusedInRun.empty()) << name;
}

// Each command line has its name, its syntax and a description in a column; syntax too long for
// the column pushes the description onto an indented next line.
TEST(CommandTableTest, UsageTextListsEachCommandWithItsSyntax) {
  const std::string usage = UsageText();
  const std::vector<std::string> lines = {
      "  init                                   Init; prints the number of rules loaded\n",
      "  price    CODE FUEL QTY [--sub S] [--unrounded] [--own-arg N] [--wide]\n",
      "  close-shift SHIFT [--final]            SaveBonusTable, then that shift's rows\n",
      "  config   [CURRENT NEW]                 ConfigDiscount, or ConfigDiscountEx\n",
      "  init-db  [--demo] [--desk-role NAME] [--station-code CODE]\n"
      "                                         creates the station tables in the station\n",
      "  office stations [--office URI]         every station of the office with the state and\n",
      "  forecast JOURNAL [--rules FILE] [--chart FILE.png]\n"
      "                                         the sales of JOURNAL (CSV) replayed under the\n",
  };
  for (const std::string& line : lines) EXPECT_NE(usage.find(line), std::string::npos) << line;
  // Every command, in the table's order.
  size_t position = usage.find("Commands:\n");
  // Each search starts where the last one matched, so the commands must appear in table order. The
  // leading "\n  " and trailing space keep a name from matching inside another line or as the
  // prefix of a longer name.
  for (const CommandEntry& entry : Commands()) {
    position = usage.find("\n  " + std::string(entry.name) + " ", position);
    EXPECT_NE(position, std::string::npos) << entry.name;
  }
}

}  // namespace
}  // namespace velnor::station
