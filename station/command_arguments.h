// SPDX-License-Identifier: MIT
// A command line split by its command's syntax (command_table.h), and its
// arguments read as the handlers take them. Every failure is a UsageError that
// names the argument or option.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "station/command_table.h"

namespace velnor::station {

class CommandArguments {
public:
  // `arguments` starts with the command's name. Raises UsageError for no or
  // an unknown command, an option the command does not have or that is given
  // twice, an option without its value and a wrong number of positional
  // arguments.
  explicit CommandArguments(const std::vector<std::string>& arguments);

  const CommandEntry& Entry() const { return *entry_; }

  // The positional arguments as given (UTF-8).
  size_t Count() const { return positional_.size(); }
  const std::string& Positional(size_t index) const { return positional_.at(index); }
  bool Flag(std::string_view option) const;
  std::optional<std::string> Value(std::string_view option) const;

  // Positional argument `index`, read as the module takes it.
  std::string Text(size_t index) const;  // CP1251
  long double Number(size_t index) const;
  int32_t Integer(size_t index) const;
  // A payment code: any Integer with --wide, else a Byte.
  int32_t Code(size_t index) const;

  // An option's value, read as the module takes it; none when not given.
  std::optional<std::string> TextValue(std::string_view option) const;  // CP1251
  std::optional<long double> NumberValue(std::string_view option) const;
  std::optional<uint8_t> ByteValue(std::string_view option) const;

private:
  std::string_view Name(size_t index) const { return entry_->positional.at(index); }

  const CommandEntry* entry_ = nullptr;
  std::vector<std::string> positional_;
  std::set<std::string, std::less<>> flags_;
  std::map<std::string, std::string, std::less<>> values_;
};

// Text as the exports take it: nullptr for the empty string.
inline const char* ExportText(const std::string& cp1251) {
  return cp1251.empty() ? nullptr : cp1251.c_str();
}

// The arguments of a command that takes none.
struct NoArgs {
  static NoArgs From(const CommandArguments&) { return {}; }
};

}  // namespace velnor::station
