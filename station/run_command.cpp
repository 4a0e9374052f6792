// SPDX-License-Identifier: MIT
#include "station/run_command.h"

#include <fstream>
#include <iostream>

#include "station/errors.h"
#include "station/failure_report.h"
#include "station/run_line.h"

namespace velnor::station {

namespace {

// Runs a line's command on the run's session, unless its entry refuses it
// inside run. `init` as the first command reports the session's own Init, so
// the session counts as used once a command has started on it, whether it
// succeeds or not.
int RunLine(const std::string& line, CommandScope& scope) {
  const BoundCommand command = ParseCommand(SplitRunLine(line));
  if (!command.entry->refusedInRun.empty())
    throw UsageError(std::string(command.entry->refusedInRun));
  struct MarkUsed {
    Session& session;
    ~MarkUsed() { session.MarkUsed(); }
  } markUsed{*scope.session};
  return command.run(scope);
}

}  // namespace

RunArgs RunArgs::From(const CommandArguments& given) { return {given.Positional(0)}; }

int RunFile(const RunArgs& args, CommandScope& scope) {
  const bool standardInput = args.file == "-";
  std::ifstream opened;
  if (!standardInput) {
    opened.open(args.file, std::ios::binary);
    if (!opened) throw UsageError("run: cannot read " + args.file);
  }
  std::istream& in = standardInput ? std::cin : opened;
  const std::string name = standardInput ? "stdin" : args.file;
  bool failed = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (IsSkippedRunLine(line)) continue;
    try {
      failed |= RunLine(line, scope) != 0;
    } catch (...) {
      ReportFailure(std::current_exception(), name + ":" + std::to_string(number));
      failed = true;
    }
    scope.out.flush();  // a reader sees every acknowledgement as it comes
  }
  return failed ? 1 : 0;
}

}  // namespace velnor::station
