#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole-process cost of `velnor-host init` on a station without rules and on
stations with COUNT spread rules (bench/rule_sets.h), all with the demo
station's host data: the wall time (median and minimum of RUNS runs after one
warm-up run) and the peak resident set of each process. Prints, per count,
the time against the empty station's and the resident bytes per rule (peak
RSS minus the empty run's, divided by the rules).

    bench/station_init.py BUILD_DIR [RUNS] [COUNT...]

BUILD_DIR is a build with velnor-host, Velnor7.so and bench/write_rule_file
(a Release build with -DVELNOR_BENCH=ON). The counts default to 100, 1,000,
10,000 and 100,000."""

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


def run_once(command):
    """Wall seconds and peak resident bytes of one run of `command`."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed with {process.returncode}")
    return seconds, usage.ru_maxrss * 1024


def measure(build, station, runs):
    """(median seconds, minimum seconds, median peak RSS bytes)."""
    command = [os.path.join(build, "station", "velnor-host"), "--station", station, "init"]
    run_once(command)  # warm-up
    results = [run_once(command) for _ in range(runs)]
    seconds = [s for s, _ in results]
    return statistics.median(seconds), min(seconds), statistics.median(r for _, r in results)


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    counts = [int(c) for c in sys.argv[3:]] or [100, 1000, 10000, 100000]
    with tempfile.TemporaryDirectory() as root:
        empty = measure(build, make_station(root, "empty", build, 0), runs)
        print(f"{'rules':>8} {'median ms':>10} {'min ms':>8} {'x empty':>8}"
              f" {'peak RSS MiB':>13} {'RSS bytes/rule':>15}")
        print(f"{0:>8} {empty[0] * 1e3:>10.1f} {empty[1] * 1e3:>8.1f} {1:>8.2f}"
              f" {empty[2] / 2**20:>13.1f} {'-':>15}")
        for count in counts:
            full = measure(build, make_station(root, f"rules{count}", build, count), runs)
            print(f"{count:>8} {full[0] * 1e3:>10.1f} {full[1] * 1e3:>8.1f}"
                  f" {full[0] / empty[0]:>8.2f} {full[2] / 2**20:>13.1f}"
                  f" {(full[2] - empty[2]) / count:>15.0f}", flush=True)


if __name__ == "__main__":
    main()
