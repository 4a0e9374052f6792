// The command line of velnor-host, parsed into what the commands need. The
// same parser reads the lines of `run` files and of the demo journal.
//
//   velnor-host [--station DIR] [--module PATH] [--exact] COMMAND [ARGS]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velnor::station {

struct GlobalOptions {
  std::optional<std::string> station;
  std::optional<std::string> module;
  bool exact = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> command;  // the command and its arguments
};

// Options stop at the first argument that is not one. Raises UsageError.
GlobalOptions ParseGlobalOptions(const std::vector<std::string>& arguments);

enum class CommandName {
  Init, Discount, Price, Litres, Bonus, Sale, Totals, CloseShift, CopyCnf, Config, Run, Demo, InitDb,
  Forecast,
  Check,
};

struct Command {
  CommandName name = CommandName::Init;
  int32_t code = 0;
  std::string fuel;  // CP1251
  long double quantity = 0;
  long double amount = 0;
  long double volume = 0;
  std::optional<long double> litresQuantity;  // litres --qty
  std::optional<std::string> subType;         // CP1251
  bool wide = false;
  bool unrounded = false;
  bool final = false;
  bool erase = false;
  bool demo = false;  // init-db --demo
  uint8_t ownPriceArg = 0;
  uint8_t kaArg = 0;
  int32_t shift = 0;
  std::vector<std::string> files;  // UTF-8, as given
  std::optional<std::string> rulesFile;  // forecast --rules, UTF-8
  std::optional<std::string> chartFile;  // forecast --chart, UTF-8
};

// Raises UsageError for an unknown command, a wrong argument count, an
// unknown option, a malformed number or a code that does not fit the export.
Command ParseCommand(const std::vector<std::string>& arguments);

const char* UsageText();

}  // namespace velnor::station
