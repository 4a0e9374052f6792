// SPDX-License-Identifier: MIT
#include "station/check_command.h"

#include <vector>

#include "engine/rule_check.h"
#include "velnor7/cp1251.h"

namespace velnor::station {

CheckArgs CheckArgs::From(const CommandArguments& given) {
  // Only the first positional argument is read; without one, the station's rule file is checked.
  if (given.Count() == 0) return {};
  return {given.Text(0)};
}

int CheckRuleFile(const CheckArgs& args, CommandScope& scope) {
  const auto context = HostData(scope);
  const std::vector<RuleFinding> findings =
      CheckRuleFile(args.file ? *args.file : context->RuleFile(), context->Host());
  for (const RuleFinding& finding : findings)
    scope.out << Cp1251ToUtf8(SeverityText(finding.severity)) << ": правило " << finding.rule
              << ": " << Cp1251ToUtf8(finding.text) << '\n';
  scope.out << Cp1251ToUtf8(FindingsSummary(findings)) << '\n';
  // Warnings alone still exit with 0.
  return HasErrors(findings) ? 1 : 0;
}

}  // namespace velnor::station
