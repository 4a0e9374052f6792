// SPDX-License-Identifier: MIT
// velnor-host init | copy-cnf | config: the module's rules reloaded, a rule
// file copied by the module, and its configuration dialog.
#pragma once

#include <string>
#include <vector>

#include "station/command_arguments.h"
#include "station/command_scope.h"

namespace velnor::station {

// Prints the number of rules Init handed back. The session's own Init counts
// when no command has run on it yet; later (inside `run`) Init runs again, as
// a host does to reload the rules.
int ReloadRules(const NoArgs& args, CommandScope& scope);

struct CopyCnfArgs {
  std::string source;  // CP1251
  std::string dest;    // CP1251
  bool erase = false;

  static CopyCnfArgs From(const CommandArguments& given);
};

// CopyCnfFile(SOURCE, DEST, --erase); prints nothing.
int CopyRuleFile(const CopyCnfArgs& args, CommandScope& scope);

struct ConfigArgs {
  // None, or CURRENT and NEW (CP1251); one of them alone is a usage error.
  std::vector<std::string> files;

  static ConfigArgs From(const CommandArguments& given);
};

// ConfigDiscount, or ConfigDiscountEx(CURRENT, NEW). When the module answers
// that it showed no dialog, raises HostError.
int Configure(const ConfigArgs& args, CommandScope& scope);

}  // namespace velnor::station
