#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build-fuzz/,
# replays the kept findings of fuzz/regressions/<target>/ and then fuzzes each
# target for SECONDS (default 300) from its seeds (fuzz/seeds/<target>/) into
# a working corpus fuzz/corpus-<target>/ (not committed). New crash inputs land
# in build-fuzz/artifacts/; keep the real ones in fuzz/regressions/<target>/.
#
#   fuzz/build.sh [SECONDS] [TARGET...]
#
# TARGET: rule_file, items, sales_journal, station_conf, rule_variant,
# registry_values, rule_check, uri_redaction (all by default, one after the
# other). SECONDS=0 only builds and replays. Each input may take at most 25 s
# and the run 2 GiB: a slower input is a hang, a larger one a leak.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(rule_file items sales_journal station_conf rule_variant registry_values
                                     rule_check uri_redaction)
build=${FUZZ_BUILD:-build-fuzz}

command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang libclang-rt-dev)"; exit 1; }
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELNOR_FUZZ=ON -DVELNOR_TESTS=OFF -DVELNOR_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "${JOBS:-2}"
mkdir -p "$build/artifacts"
# Undefined behaviour stops a run unless fuzz/known_findings.supp lists it as
# already reported.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$PWD/fuzz/known_findings.supp}
# The targets write temporary files and the module fsyncs every save: on a
# memory file system those syncs cost nothing and fuzzing runs ~15x faster.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

failed=()
for target in "${targets[@]}"; do
  fuzzer="$build/fuzz/${target}_fuzzer"
  regressions=(fuzz/regressions/"$target"/*)
  if [ -e "${regressions[0]}" ]; then
    echo "== $target: replaying ${#regressions[@]} kept findings"
    "$fuzzer" "${regressions[@]}" || { failed+=("$target"); continue; }
  fi
  [ "$seconds" -gt 0 ] || continue
  # The rule check reads rule files: it shares the loader's dictionary.
  dict_name=$target
  [ "$target" = rule_check ] && dict_name=rule_file
  dict=()
  [ -f "fuzz/$dict_name.dict" ] && dict=(-dict="fuzz/$dict_name.dict")
  mkdir -p "fuzz/corpus-$target"
  echo "== $target: fuzzing for $seconds s"
  "$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 "${dict[@]}" \
    -artifact_prefix="$build/artifacts/$target-" "fuzz/corpus-$target" "fuzz/seeds/$target" ||
    failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
