// SPDX-License-Identifier: MIT
// The rule check on arbitrary rule files: the input becomes an INI file that
// CheckRuleFile reads as the module would and judges against the fuzz
// station's host data; each finding is then shown as the findings list
// shows it. A file that does not read may only raise velnor::Exception; a
// crash, a sanitizer report, a hang or a finding numbered outside the list
// is a finding of the fuzzer.

#include <cstdint>
#include <string>

#include "engine/discount_list.h"
#include "engine/rule_check.h"
#include "fuzz_station.h"
#include "velnor7/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velnor::fuzzing::Station station;
  const std::string file = station.File("check.ini");
  velnor::fuzzing::WriteFile(file, velnor::fuzzing::Text(data, size));
  std::vector<velnor::RuleFinding> findings;
  int rules = 0;
  try {
    findings = velnor::CheckRuleFile(file, station.host);
    velnor::CDiscountList list(station.host);
    list.ReadFromFile(file);
    rules = list.Count();
  } catch (const velnor::Exception&) {
    return 0;  // the check reports why the file does not read
  }
  for (const velnor::RuleFinding& finding : findings) {
    if (finding.rule < 0 || finding.rule >= rules || finding.text.empty())
      velnor::fuzzing::Fail("rule_check", "a finding names no rule of the file: " + finding.text);
    velnor::SeverityText(finding.severity);
  }
  station.boxes.ClearBoxes();
  return 0;
}
