// SPDX-License-Identifier: MIT
// The project's defaults for every benchmark program: five repetitions with
// only their aggregates (mean, median, deviation) reported. Flags given on the
// command line come later and override them.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace velnor::bench {

// Parses the flags; false after reporting an unknown one.
inline bool InitializeBenchmarks(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args{argv[0], repetitions, aggregatesOnly};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// The whole main of a benchmark program whose benchmarks register
// themselves: 1 after an unknown flag.
inline int RunBenchmarks(int argc, char** argv) {
  if (!InitializeBenchmarks(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace velnor::bench
