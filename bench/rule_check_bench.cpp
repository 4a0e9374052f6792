// SPDX-License-Identifier: MIT
// The rule check of a configuration before it is staged: 100 and 10,000 rules
// spread over the payment types and grades, with varying windows and
// weekdays, and all day (every rule of a payment type, grade and sub-type
// overlaps the others, so each is asked of the matching).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_host.h"
#include "bench/bench_main.h"
#include "bench/rule_sets.h"
#include "engine/rule_check.h"
#include "platform/message_box.h"
#include "support/payment_catalogue.h"

namespace velnor::bench {
namespace {

void CheckRuleList(benchmark::State& state, bool allDay) {
  platform::RecordingMessageBoxer boxes;
  HostContext host;
  host.hostPrice = HostPriceProc;
  host.hostRequest = HostRequestProc;
  CPayment catalogue(host);
  host.catalogue = &catalogue;
  CDiscountList rules(host);
  AppendSpreadRules(rules, static_cast<int>(state.range(0)), allDay);
  std::vector<RuleFinding> findings;
  for (auto _ : state) {
    findings = CheckRules(rules);
    benchmark::DoNotOptimize(findings.data());
  }
  state.counters["findings"] = static_cast<double>(findings.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SpreadRules(benchmark::State& state) { CheckRuleList(state, false); }
void AllDayRules(benchmark::State& state) { CheckRuleList(state, true); }

BENCHMARK(SpreadRules)->Name("RuleCheck/spread")->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(AllDayRules)->Name("RuleCheck/all day")->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor::bench

int main(int argc, char** argv) { return velnor::bench::RunBenchmarks(argc, argv); }
