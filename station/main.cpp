// SPDX-License-Identifier: MIT
// velnor-host: a cash-desk host for Velnor7.so. It loads the module, answers
// its callbacks from a station directory and offers each export as a command.
// Arguments and output are UTF-8; the module's text is CP1251.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "station/command_line.h"
#include "station/command_scope.h"
#include "station/command_table.h"
#include "station/completion.h"
#include "station/failure_report.h"
#include "station/install_layout.h"
#include "station/session.h"

namespace {

using namespace velnor::station;

// Makes what the command's entry needs, then runs the command with it.
int Run(const BoundCommand& command, const GlobalOptions& options) {
  CommandScope scope{.out = std::cout, .output = {options.exact}};
  if (command.entry->needs == Needs::kNothing) {
    scope.module = ResolveModule(options.module);
    return command.run(scope);
  }
  scope.station = ResolveStation(options.station);
  if (command.entry->needs == Needs::kStation) return command.run(scope);
  Session session(scope.station, ResolveModule(options.module));
  scope.session = &session;
  return command.run(scope);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const GlobalOptions options = ParseGlobalOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << UsageText();
      return 0;
    }
    if (options.complete) {
      for (const std::string& word : CompletionsFor(*options.complete)) std::cout << word << '\n';
      return 0;
    }
    if (options.version) {
      std::cout << "velnor-host (Velnor7) " << Version() << "\n";
      return 0;
    }
    return Run(ParseCommand(options.command), options);
  } catch (...) {
    return ReportFailure(std::current_exception());
  }
}
