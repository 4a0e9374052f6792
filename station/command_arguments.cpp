// SPDX-License-Identifier: MIT
#include "station/command_arguments.h"

#include <algorithm>
#include <limits>

#include "station/errors.h"
#include "station/module_text.h"
#include "velnor7/numtext.h"

namespace velnor::station {

namespace {

// Anything starting with "--" is taken as an option, so a positional argument cannot start that
// way.
bool IsOption(const std::string& argument) { return argument.starts_with("--"); }

const CommandOption* FindOption(const CommandEntry& entry, std::string_view name) {
  const auto found = std::find_if(entry.options.begin(), entry.options.end(),
                                  [&](const CommandOption& option) { return option.name == name; });
  return found == entry.options.end() ? nullptr : &*found;
}

// Parses first, then checks the bounds; the message names the argument and the allowed range.
int64_t ReadInteger(const std::string& text, std::string_view what, int64_t least, int64_t most) {
  const std::string name(what);
  int64_t value = 0;
  if (!TryStrToInt(text, value)) throw UsageError(name + " '" + text + "' is not an integer");
  if (value < least || value > most)
    throw UsageError(name + " " + text + " is outside " + std::to_string(least) + ".." +
                     std::to_string(most));
  return value;
}

int32_t ReadInt32(const std::string& text, std::string_view what) {
  return static_cast<int32_t>(ReadInteger(text, what, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()));
}

long double ReadNumber(const std::string& text, std::string_view what) {
  long double value = 0;
  if (!TryStrToFloat(text, value))
    throw UsageError(std::string(what) + " '" + text + "' is not a number");
  return value;
}

}  // namespace

CommandArguments::CommandArguments(const std::vector<std::string>& arguments) {
  // A group command is tried first as two words. "office stations" picks the grouped entry, with
  // arguments from index 2. For "check file.ini", the pair is unknown but "check" is known, so
  // arguments start at index 1.
  if (arguments.empty()) throw UsageError("no command given");
  // A command of a group is named by two words ("office stations").
  const std::string pair = arguments.size() > 1 ? arguments[0] + " " + arguments[1] : "";
  const CommandEntry* grouped = pair.empty() ? nullptr : LookUpCommand(pair);
  // The pair is reported as unknown only when the first word alone is no command either.
  if (!grouped && !pair.empty() && !LookUpCommand(arguments[0]))
    throw UsageError("unknown command '" + pair + "'");
  entry_ = grouped ? grouped : &FindCommand(arguments.front());
  const std::string name(entry_->name);
  for (size_t i = grouped ? 2 : 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An option counts as known only when its exact text is in the entry's options.
    const CommandOption* option = IsOption(argument) ? FindOption(*entry_, argument) : nullptr;
    if (!IsOption(argument)) {
      positional_.push_back(argument);
    } else if (!option) {
      throw UsageError(name + ": unknown option " + argument);
    } else if (option->value.empty()) {
      if (!flags_.insert(argument).second) throw UsageError(argument + " is given twice");
    } else {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      // The next argument is always taken as the value, even when it starts with "--".
      if (!values_.emplace(argument, arguments[++i]).second)
        throw UsageError(argument + " is given twice");
    }
  }
  // The positional count must lie between the required count and the number of positions the
  // syntax names.
  if (positional_.size() < entry_->required || positional_.size() > entry_->positional.size())
    throw UsageError(name + ": wrong number of arguments (see --help)");
}

bool CommandArguments::Flag(std::string_view option) const { return flags_.contains(option); }

std::optional<std::string> CommandArguments::Value(std::string_view option) const {
  const auto found = values_.find(option);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string CommandArguments::Text(size_t index) const {
  // The text goes with the position's name from the command's syntax.
  return InputText(Positional(index), Name(index));
}

long double CommandArguments::Number(size_t index) const {
  return ReadNumber(Positional(index), Name(index));
}

int32_t CommandArguments::Integer(size_t index) const {
  return ReadInt32(Positional(index), Name(index));
}

int32_t CommandArguments::Code(size_t index) const {
  const std::string& text = Positional(index);
  const int32_t code = ReadInt32(text, Name(index));
  // Without --wide the code must be 0..255, so 300 raises; with --wide any int32_t passes.
  if (!Flag("--wide") && (code < 0 || code > 255))
    throw UsageError(std::string(Name(index)) + " " + text +
                     " does not fit the Byte code of this export; --wide calls the Integer-code one");
  return code;
}

std::optional<std::string> CommandArguments::TextValue(std::string_view option) const {
  const std::optional<std::string> value = Value(option);
  if (!value) return std::nullopt;
  return InputText(*value, option);
}

std::optional<long double> CommandArguments::NumberValue(std::string_view option) const {
  const std::optional<std::string> value = Value(option);
  if (!value) return std::nullopt;
  return ReadNumber(*value, option);
}

std::optional<uint8_t> CommandArguments::ByteValue(std::string_view option) const {
  const std::optional<std::string> value = Value(option);
  if (!value) return std::nullopt;
  // ReadInteger bounds the value to 0..255 first, so the cast to uint8_t keeps it unchanged.
  return static_cast<uint8_t>(ReadInteger(*value, option, 0, 255));
}

}  // namespace velnor::station
