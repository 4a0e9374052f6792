// SPDX-License-Identifier: MIT
#include "station/command_line.h"

#include <algorithm>
#include <string_view>

#include "station/command_table.h"
#include "station/errors.h"
#include "station/install_layout.h"

namespace velnor::station {

namespace {

// Only a double dash marks an option, so "-" (the FILE|- of run) and a negative number pass as
// plain arguments.
bool IsOption(const std::string& argument) { return argument.starts_with("--"); }

// A command's arguments start in one column after names of up to eight
// letters; what it does starts in a column of its own.
constexpr size_t kNameWidth = 8;
// With the two-blank indent, a name padded to kNameWidth and one blank, the syntax starts at
// column 11, which leaves it 30 columns before the summary column.
constexpr size_t kSummaryColumn = 41;

// Appends a word, a blank between words.
void Append(std::string& text, std::string_view word) {
  // An empty word adds nothing, so an empty group (no optional arguments, no options) leaves no
  // double or trailing blank.
  if (word.empty()) return;
  if (!text.empty()) text += ' ';
  text += word;
}

// "CODE FUEL QTY [--sub S] [--wide]", "[CURRENT NEW]": the positional
// arguments, the optional ones in one pair of brackets, then the options.
std::string Synopsis(const CommandEntry& entry) {
  std::string required, optional, options;
  // The first entry.required names go to the required group and the rest to the optional one:
  // config, with required 0, puts both CURRENT and NEW in the optional group.
  for (size_t i = 0; i < entry.positional.size(); ++i)
    Append(i < entry.required ? required : optional, entry.positional[i]);
  for (const CommandOption& option : entry.options) {
    std::string text(option.name);
    // Append drops a flag's empty value, so --wide shows as "[--wide]" and --sub as "[--sub S]".
    Append(text, option.value);
    Append(options, "[" + text + "]");
  }
  if (!optional.empty()) Append(required, "[" + optional + "]");
  Append(required, options);
  return required;
}

// "  price    CODE FUEL QTY [--sub S] ...", then what the command does, on
// the same line when the syntax leaves room, else on lines of its own.
std::string CommandUsage(const CommandEntry& entry) {
  std::string line = "  " + std::string(entry.name);
  const std::string synopsis = Synopsis(entry);
  if (!synopsis.empty()) {
    // Pads the name to eight columns plus one blank: "price" gives 2 + 5 + 3 + 1 = 11 characters.
    // A longer name such as "close-shift" gets just one blank after it.
    line.resize(line.size() + kNameWidth - std::min(kNameWidth, entry.name.size()) + 1, ' ');
    line += synopsis;
  }
  std::string text;
  for (const std::string_view summary : entry.summary) {
    // A line already at or past the summary column is emitted first. That line is either a long
    // syntax or the previous summary line, so every summary line after the first starts a fresh
    // line.
    if (line.size() >= kSummaryColumn) {
      text += line + "\n";
      line.clear();
    }
    // This never truncates, because the check above leaves the line shorter than kSummaryColumn,
    // and resize only pads with blanks.
    line.resize(kSummaryColumn, ' ');
    line += summary;
  }
  return text + line + "\n";
}

}  // namespace

const std::vector<CommandOption>& GlobalOptionTable() {
  // Built once on the first call. It lists --complete too, so completion recognizes that option
  // among the words before a command.
  static const std::vector<CommandOption> options = {
      {"--station", "DIR"}, {"--module", "PATH"}, {"--exact", ""}, {"--help", ""}, {"--version", ""},
      {"--complete", "WORD..."}};
  return options;
}

GlobalOptions ParseGlobalOptions(const std::vector<std::string>& arguments) {
  GlobalOptions options;
  size_t i = 0;
  // Takes the next argument as the option's value and advances i past it, whatever that argument
  // looks like: "--station --exact" makes "--exact" the directory. Fails when the option is the
  // last argument.
  const auto value = [&](const std::string& option) {
    if (i + 1 >= arguments.size()) throw UsageError(option + " needs a value");
    return arguments[++i];
  };
  // Stops at the first argument without a double dash. That argument and everything after it
  // become the command, so a command option such as --wide placed here is refused as unknown.
  for (; i < arguments.size() && IsOption(arguments[i]); ++i) {
    const std::string& option = arguments[i];
    if (option == "--station") {
      // A repeated option keeps its last value.
      options.station = value(option);
    } else if (option == "--module") {
      options.module = value(option);
    } else if (option == "--exact") {
      options.exact = true;
    } else if (option == "--help") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--complete") {
      // Every word after --complete is taken as-is, option-looking ones too. The early return
      // skips both filling in the command and the no-command check.
      options.complete.emplace(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
      return options;
    } else {
      throw UsageError("unknown option " + option);
    }
  }
  options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  // Only --help or --version may stand without a command.
  if (options.command.empty() && !options.help && !options.version) throw UsageError("no command given");
  return options;
}

std::string UsageText() {
  std::string text =
      "usage: velnor-host [--station DIR] [--module PATH] [--exact] COMMAND [ARGS]\n"
      "       velnor-host --help | --version\n"
      "Options:\n"
      "  --station DIR    the station directory (station.conf, windows/, registry.db, and\n"
      "                   azs.db unless station.conf names another station database)\n"
      "  --module PATH    the module to load instead of the installed Velnor7.so\n"
      "  --exact          results with 21 significant digits, not the general form\n"
      "  --help           this text;  --version  the version\n"
      "  --complete WORD...  what may follow the words (velnor-host WORD...) on the command\n"
      "                   line, one a line: the shell completion asks it\n"
      "Commands:\n";
  for (const CommandEntry& entry : Commands()) text += CommandUsage(entry);
  return text +
         "The station directory is --station, else $VELNOR_STATION, else the current one;\n"
         "the module is --module, else $VELNOR_MODULE, else " + std::string(ModuleFromProgramDirectory()) +
         "\nbeside this program (in its build tree: the one the build made).\n";
}

}  // namespace velnor::station
