#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole-process time of `velnor-host init` on a station without rules and on
one with COUNT spread rules (bench/rule_sets.h), both with the demo station's
host data. Each runs RUNS times after one warm-up run; prints the median and
the minimum wall time of each and their ratio.

    bench/station_init.py BUILD_DIR [COUNT] [RUNS]

BUILD_DIR is a build with velnor-host, Velnor7.so and bench/write_rule_file
(a Release build with -DVELNOR_BENCH=ON)."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def make_station(root, name, build, count):
    station = os.path.join(root, name)
    os.makedirs(os.path.join(station, "windows"))
    shutil.copy(os.path.join(SOURCE, "demo", "station.conf"), station)
    if count:
        subprocess.run([os.path.join(build, "bench", "write_rule_file"), str(count),
                        os.path.join(station, "windows", "cnf.INI")], check=True)
    return station


def time_init(build, station, runs):
    command = [os.path.join(build, "station", "velnor-host"), "--station", station, "init"]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)  # warm-up
    seconds = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        seconds.append(time.perf_counter() - start)
    return statistics.median(seconds), min(seconds)


def main():
    build = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    with tempfile.TemporaryDirectory() as root:
        empty = time_init(build, make_station(root, "empty", build, 0), runs)
        full = time_init(build, make_station(root, "rules", build, count), runs)
    print(f"empty station:    median {empty[0] * 1e3:.1f} ms, min {empty[1] * 1e3:.1f} ms")
    print(f"{count} rules: median {full[0] * 1e3:.1f} ms, min {full[1] * 1e3:.1f} ms")
    print(f"ratio of medians {full[0] / empty[0]:.2f}, of minimums {full[1] / empty[1]:.2f}")


if __name__ == "__main__":
    main()
