// SPDX-License-Identifier: MIT
// Writes a rule file of spread rules (bench/rule_sets.h) for measuring whole
// hosts on it: write_rule_file COUNT PATH.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/rule_sets.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "support/host_context.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_rule_file COUNT PATH\n");
    return 2;
  }
  velnor::platform::RecordingMessageBoxer boxes;
  velnor::HostContext host;
  velnor::CDiscountList rules(host);
  velnor::bench::AppendSpreadRules(rules, std::atoi(argv[1]), false);
  rules.SaveToFile(velnor::platform::ModuleTextFromPath(argv[2]));
  if (!boxes.Boxes().empty()) {
    std::fprintf(stderr, "write_rule_file: %s\n", boxes.Boxes().front().text.c_str());
    return 1;
  }
  return 0;
}
