// SPDX-License-Identifier: MIT
// The commands of velnor-host, each declared once: its name, its syntax (the
// positional arguments and the options), the lines the usage text says about
// it, what it needs before it runs and how its arguments bind to its handler.
// The command line, the lines of `run`, the usage text (and the man page made
// from it) all read this table; adding a command is one entry and a handler
// `int Handler(const Args&, CommandScope&)` whose Args has
// `static Args From(const CommandArguments&)`.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::station {

class CommandArguments;
struct CommandScope;

// An option of a command: a flag ("--wide"), or an option with one value
// ("--sub S"), named in the usage by `value`.
struct CommandOption {
  std::string_view name;
  std::string_view value;  // empty for a flag
};

// What a command needs before it runs. It is made after the whole command
// line has parsed, so a usage error never waits for a module load.
enum class Needs {
  kNothing,  // of a station: the command lays out its own (demo gets the module's path)
  kStation,  // the station directory; the module is not loaded
  kModule,   // the module loaded on the station (a Session)
};

// A command bound to its parsed arguments; returns the exit status.
using Runnable = std::function<int(CommandScope&)>;

struct CommandEntry {
  std::string_view name;
  // The positional arguments by name, the first `required` of them required,
  // the others optional ("config [CURRENT NEW]"). Conversion errors name them.
  std::vector<std::string_view> positional = {};
  size_t required = 0;
  std::vector<CommandOption> options = {};
  // What the usage text says the command does, one line each; may be empty.
  std::vector<std::string_view> summary = {};
  Needs needs = Needs::kModule;
  // Why the command cannot be a line of `run`; empty when it can.
  std::string_view refusedInRun = {};
  // Reads the handler's arguments (every usage error raises here) and binds
  // them to the handler.
  Runnable (*bind)(const CommandArguments&) = nullptr;
};

// The commands in the order the usage text lists them.
const std::vector<CommandEntry>& Commands();

// The entry of `name` (one word, or two for the office's commands:
// "office stations"); none for an unknown name.
const CommandEntry* LookUpCommand(std::string_view name);
// The entry of `name`; an unknown name raises UsageError.
const CommandEntry& FindCommand(std::string_view name);

struct BoundCommand {
  const CommandEntry* entry = nullptr;
  Runnable run;
};

// The command of `arguments` (its name first) with its arguments read and
// checked. Raises UsageError for no or an unknown command, an unknown or
// repeated option, a missing option value, a wrong argument count and an
// argument that does not convert.
BoundCommand ParseCommand(const std::vector<std::string>& arguments);

}  // namespace velnor::station
