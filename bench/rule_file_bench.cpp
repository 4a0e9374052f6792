// The rule file: CDiscountList::LoadFromFile and SaveToFile with 100, 1,000
// and 10,000 rules of three rows and the default day list. The file lives in
// a temporary directory on the ordinary disk, so a save includes its fsyncs.
// A save overwrites the file it wrote before, as the configuration dialog does.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_main.h"
#include "bench/rule_sets.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "support/host_context.h"
#include "tests/temp_dir.h"

namespace velnor::bench {
namespace {

constexpr int kRulesPerFile[] = {100, 1000, 10000};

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

void Sizes(benchmark::internal::Benchmark* b) {
  for (int count : kRulesPerFile) b->Arg(count);
  b->ArgName("rules")->Unit(benchmark::kMillisecond);
}

BENCHMARK(LoadFromFile)->Apply(Sizes);
BENCHMARK(SaveToFile)->Apply(Sizes);

}  // namespace
}  // namespace velnor::bench

int main(int argc, char** argv) {
  if (!velnor::bench::InitializeBenchmarks(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
