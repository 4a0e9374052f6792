#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole-process cost of `velnor-host init` on a station without rules and on
stations with COUNT spread rules (bench/rule_sets.h), all with the demo
station's host data: the wall time (median and minimum of RUNS runs after one
warm-up run) and the peak resident set of each process. The empty station
runs in turns with each count, and the time against it is the median of the
pairs' ratios, so that a spell of load on the machine slows both alike;
"x (min)" is the ratio of the two fastest runs, the cost without such
spells. Prints, per count, both ratios and the resident bytes per rule
(peak RSS minus the empty run's, divided by the rules).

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


def measure(build, empty, station, runs):
    """Runs of the empty station and of `station`, taken in turns so that both
    meet the same load of the machine: (median seconds, minimum seconds,
    median peak RSS bytes) of `station`, the empty run's median seconds and
    peak RSS, and the median of the ratios of each pair's times."""
    def command(where):
        return [os.path.join(build, "station", "velnor-host"), "--station", where, "init"]
    run_once(command(empty))  # warm-up
    run_once(command(station))
    pairs = [(run_once(command(empty)), run_once(command(station))) for _ in range(runs)]
    seconds = [f[0] for _, f in pairs]
    return (statistics.median(seconds), min(seconds), statistics.median(f[1] for _, f in pairs),
            statistics.median(e[0] for e, _ in pairs), statistics.median(e[1] for e, _ in pairs),
            statistics.median(f[0] / e[0] for e, f in pairs), min(seconds) / min(e[0] for e, _ in pairs))


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    counts = [int(c) for c in sys.argv[3:]] or [100, 1000, 10000, 100000]
    with tempfile.TemporaryDirectory() as root:
        empty = make_station(root, "empty", build, 0)
        print(f"{'rules':>8} {'median ms':>10} {'min ms':>8} {'empty ms':>9} {'x empty':>8}"
              f" {'x (min)':>8} {'peak RSS MiB':>13} {'RSS bytes/rule':>15}")
        for count in counts:
            full, low, rss, empty_time, empty_rss, ratio, low_ratio = measure(
                build, empty, make_station(root, f"rules{count}", build, count), runs)
            print(f"{count:>8} {full * 1e3:>10.1f} {low * 1e3:>8.1f} {empty_time * 1e3:>9.1f}"
                  f" {ratio:>8.2f} {low_ratio:>8.2f} {rss / 2**20:>13.1f}"
                  f" {(rss - empty_rss) / count:>15.0f}", flush=True)


if __name__ == "__main__":
    main()
