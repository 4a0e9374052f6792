#include "station/check_command.h"

#include <vector>

#include "engine/discount_list.h"
#include "engine/rule_check.h"
#include "station/module_text.h"
#include "velnor7/cp1251.h"

namespace velnor::station {

int CheckRuleFile(OperatorContext& context, const Command& command, std::ostream& out) {
  const std::string file =
      command.files.empty() ? context.RuleFile() : InputText(command.files.front(), "FILE");
  CDiscountList rules(context.Host());
  rules.ReadFromFile(file);
  // The dialog shows, numbers and writes a list in this order.
  rules.Sort();
  const std::vector<RuleFinding> findings = CheckRules(rules);
  for (const RuleFinding& finding : findings)
    out << Cp1251ToUtf8(SeverityText(finding.severity)) << ": правило " << finding.rule << ": "
        << Cp1251ToUtf8(finding.text) << '\n';
  out << Cp1251ToUtf8(FindingsSummary(findings)) << '\n';
  return HasErrors(findings) ? 1 : 0;
}

}  // namespace velnor::station
