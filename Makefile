# SPDX-License-Identifier: MIT
# The project's commands. Each does the whole set-up (packages, configure,
# build) before its job, so they work on a fresh machine.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench

.PHONY: deps demo test test-normal test-asan bench package clean

deps:
	./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_WERROR=ON

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELNOR_SANITIZE=ON -DVELNOR_WERROR=ON

$(BENCH_BUILD)/build.ninja: | deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELNOR_TESTS=OFF -DVELNOR_BENCH=ON

demo: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/station/velnor-host demo

# Three desks sharing one station database on a throwaway PostgreSQL server.
.PHONY: demo-desks
demo-desks: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	./scripts/demo-desks.sh $(BUILD)

# An office and two stations, each on a throwaway PostgreSQL server, linked
# by logical replication.
.PHONY: demo-chain
demo-chain: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	./scripts/demo-chain.sh $(BUILD)

# The suite twice: a normal build and one with ASan and UBSan.
test: test-normal test-asan

test-normal: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done
	@echo "== bench/station_init.py (whole velnor-host init: time and resident bytes per rule)"
	python3 bench/station_init.py $(BENCH_BUILD)

# The fuzz targets (clang, libFuzzer) in build-fuzz/: each replays its kept
# findings, then fuzzes for SECONDS (default 300; 0 only builds and
# replays); TARGETS picks some (docs/fuzzing.md).
SECONDS ?= 300
TARGETS ?=
.PHONY: fuzz
fuzz:
	./scripts/install-deps.sh --fuzz
	./fuzz/build.sh $(SECONDS) $(TARGETS)

# The Debian packages libvelnor-rtl1, velnor7 and velnor7-dev
# (<name>_<version>_<arch>.deb) in $(BUILD), checked with lintian (an error
# or a warning fails the target).
package: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error,warning $(BUILD)/libvelnor-rtl*.deb $(BUILD)/velnor7_*.deb $(BUILD)/velnor7-dev_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
