// velnor-host: a cash-desk host for Velnor7.so. It loads the module, answers
// its callbacks from a station directory and offers each export as a command.
// Arguments and output are UTF-8; the module's text is CP1251.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "station/check_command.h"
#include "station/command_line.h"
#include "station/commands.h"
#include "station/demo.h"
#include "station/forecast_command.h"
#include "station/init_db.h"
#include "station/install_layout.h"
#include "station/operator_context.h"
#include "station/session.h"

int main(int argc, char** argv) {
  using namespace velnor::station;
  try {
    const GlobalOptions options = ParseGlobalOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << UsageText();
      return 0;
    }
    if (options.version) {
      std::cout << "velnor-host (Velnor7) " << Version() << "\n";
      return 0;
    }
    const Command command = ParseCommand(options.command);
    const OutputOptions output{options.exact};
    if (command.name == CommandName::InitDb) {
      InitStationDatabase(ResolveStation(options.station), command.demo, std::cout);
      return 0;
    }
    // The forecast reads the rule files and needs no module.
    if (command.name == CommandName::Forecast) {
      OperatorContext context(ResolveStation(options.station));
      return RunForecast(context, command, std::cout);
    }
    // The rule check needs no module: loading one would create a missing cnf.INI.
    if (command.name == CommandName::Check) {
      OperatorContext context(ResolveStation(options.station));
      return CheckRuleFile(context, command, std::cout);
    }
    const std::string module = ResolveModule(options.module);
    if (command.name == CommandName::Demo)
      return RunDemo(command.files.empty() ? "" : command.files.front(), module, std::cout);
    Session session(ResolveStation(options.station), module);
    return ExecuteCommand(session, command, output, std::cout);
  } catch (...) {
    return ReportFailure(std::current_exception());
  }
}
