# SPDX-License-Identifier: MIT
"""velnor-host killed with SIGKILL in the middle of a stream of sales: the
sale totals in the registry must hold every acknowledged sale, at most the
one sale in flight besides, and never part of a sale.

Every sale is the same: 1 litre for 40 at a base price of 50, so a record
that holds n sales reads A = n, B = 0.2 n (the discount litres) and C = 40 n.
Set VELNOR_CRASH_SEED to repeat a run's choice of moments.
"""

import os
import random
import signal
import subprocess
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import COMMAND_TIMEOUT, Station, main, parse_totals, record_stem

CONF = "payment 0 Наличные\nfuel А-92 50\n"
SALE = "sale 0 А-92 1 1 40\n"
STEM = record_stem(0, "А-92", 0, "")
SALES_PER_RUN = 1000
RUNS = 5


def sales_held(test, totals, context):
    """The number of whole sales the record holds; fails on a partial one."""
    if not totals:
        return 0
    test.assertEqual(set(totals), {STEM}, context)
    a, b, c = totals[STEM]
    test.assertTrue(None not in (a, b, c), f"{context}: values {a}, {b}, {c}")
    n = round(a)
    test.assertEqual(a, n, f"{context}: A = {a}")
    test.assertEqual(c, 40 * n, f"{context}: A = {a}, C = {c}")
    test.assertAlmostEqual(b, 0.2 * n, places=6, msg=f"{context}: A = {a}, B = {b}")
    return n


class CrashTest(unittest.TestCase):
    def sell_until_killed(self, station, stop_after):
        """Feeds the sales, kills velnor-host after `stop_after`
        acknowledgements; the number of acknowledgements it printed."""
        proc = subprocess.Popen(station.command("run", "-"), stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                encoding="utf-8", env=station.env())
        timer = threading.Timer(COMMAND_TIMEOUT, proc.kill)
        timer.start()

        def feed():
            try:
                proc.stdin.write(SALE * SALES_PER_RUN)
                proc.stdin.close()
            except BrokenPipeError:
                pass

        feeder = threading.Thread(target=feed)
        feeder.start()
        acknowledged = 0
        try:
            for line in proc.stdout:
                self.assertEqual(line, "sale ok\n")
                acknowledged += 1
                if acknowledged == stop_after:
                    proc.send_signal(signal.SIGKILL)
            proc.wait()
        finally:
            timer.cancel()
            feeder.join()
            stderr = proc.stderr.read()
            proc.stdout.close()
            proc.stderr.close()
        # Killed, or done with every sale just before the signal came.
        self.assertIn(proc.returncode, (-signal.SIGKILL, 0), stderr)
        if proc.returncode == 0:
            self.assertEqual(acknowledged, SALES_PER_RUN)
        self.assertEqual(stderr, "")
        return acknowledged

    def test_killed_runs_keep_whole_sales(self):
        seed = int(os.environ.get("VELNOR_CRASH_SEED", random.randrange(1 << 31)))
        moments = random.Random(seed)
        station = Station(self, CONF)
        held = 0
        for run in range(RUNS):
            stop_after = moments.randint(1, 900)
            context = f"seed {seed}, run {run}, killed after {stop_after} acknowledgements"
            acknowledged = self.sell_until_killed(station, stop_after)
            self.assertGreaterEqual(acknowledged, stop_after, context)
            now = sales_held(self, station.registry_totals(), context)
            self.assertIn(now - held, (acknowledged, acknowledged + 1),
                          f"{context}: {acknowledged} acknowledged, the store grew by {now - held}")
            held = now
        # The store left by the last kill opens cleanly and reads the same.
        printed = parse_totals(station.ok("totals"))
        self.assertEqual(printed, {STEM: (held, printed[STEM][1], 40 * held)})
        self.assertAlmostEqual(printed[STEM][1], 0.2 * held, places=6)


if __name__ == "__main__":
    main()
