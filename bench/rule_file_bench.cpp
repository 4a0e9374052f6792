// SPDX-License-Identifier: MIT
// The rule file: CDiscountList::LoadFromFile and SaveToFile with 100, 1,000
// and 10,000 rules of three rows and the default day list. The file lives in
// a temporary directory on the ordinary disk, so a save includes its fsyncs.
// A save overwrites the file it wrote before, as the configuration dialog does.
// Also: the resident memory a loaded list keeps per rule (10,000 and 100,000
// rules), and the load of a file that names 100,000 rules and nothing else.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "bench/bench_main.h"
#include "bench/rule_sets.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "support/host_context.h"
#include "tests/temp_dir.h"

namespace velnor::bench {
namespace {

constexpr int kRulesPerFile[] = {100, 1000, 10000, 100000};

// A directory with one saved rule file of `count` rules, and a list holding
// the same rules. Failures are caught by the recorder, never printed.
struct RuleFile {
  explicit RuleFile(int count) : file(platform::ModuleTextFromPath(dir / "cnf.INI")) {
    AppendSpreadRules(rules, count, false);
    rules.SaveToFile(file);
  }
  bool Failed() const { return !boxes.Boxes().empty(); }
  std::string Failure() const { return Failed() ? boxes.Boxes().front().text : std::string(); }

  platform::RecordingMessageBoxer boxes;
  testing::TempDir dir;
  HostContext host;
  CDiscountList rules{host};
  std::string file;
};

void LoadFromFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RuleFile fixture(count);
  CDiscountList loaded(fixture.host);
  for (auto _ : state) {
    loaded.LoadFromFile(fixture.file);
    benchmark::DoNotOptimize(loaded.Rules().data());
  }
  if (fixture.Failed() || loaded.Count() != count) {
    state.SkipWithError(("the load failed: " + fixture.Failure()).c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void SaveToFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RuleFile fixture(count);
  for (auto _ : state) fixture.rules.SaveToFile(fixture.file);
  if (fixture.Failed()) state.SkipWithError(("the save failed: " + fixture.Failure()).c_str());
  state.SetItemsProcessed(state.iterations() * count);
}

// The resident set of the process in bytes.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The growth of the resident set while a list loads `count` rules, per rule,
// after the freed memory of the load went back to the system: what the list
// itself keeps.
void LoadedMemory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string failure;
  for (auto _ : state) {
    state.PauseTiming();
    RuleFile fixture(count);
    fixture.rules.Clear();
    malloc_trim(0);
    const size_t before = ResidentBytes();
    state.ResumeTiming();
    CDiscountList loaded(fixture.host);
    loaded.LoadFromFile(fixture.file);
    state.PauseTiming();
    malloc_trim(0);
    state.counters["rss_per_rule"] = static_cast<double>(ResidentBytes() - before) / count;
    if (fixture.Failed() || loaded.Count() != count) failure = "the load failed: " + fixture.Failure();
    state.ResumeTiming();
  }
  if (!failure.empty()) state.SkipWithError(failure.c_str());
}

// A file whose only content is the rule count (and the format version, so
// that no contract import runs): every rule takes the defaults, the default
// day list among them.
void LoadDefaulted(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  platform::RecordingMessageBoxer boxes;
  testing::TempDir dir;
  std::ofstream(dir / "cnf.INI") << "[DISCOUNT_MAIN]\r\nDscCount=" << count << "\r\nVersion=2\r\n";
  HostContext host;
  CDiscountList loaded(host);
  for (auto _ : state) loaded.LoadFromFile(platform::ModuleTextFromPath(dir / "cnf.INI"));
  if (!boxes.Boxes().empty() || loaded.Count() != count) {
    state.SkipWithError("the load failed");
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int count : kRulesPerFile) b->Arg(count);
  b->ArgName("rules")->Unit(benchmark::kMillisecond);
}

BENCHMARK(LoadFromFile)->Apply(Sizes);
BENCHMARK(SaveToFile)->Apply(Sizes);
BENCHMARK(LoadedMemory)
    ->ArgName("rules")
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadDefaulted)->ArgName("rules")->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velnor::bench

int main(int argc, char** argv) { return velnor::bench::RunBenchmarks(argc, argv); }
