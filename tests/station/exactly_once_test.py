# SPDX-License-Identifier: MIT
"""Every sale total reaches the bonus table exactly once: several cash desks
recording into one station at the same time, closes of the shift while sales
go on, and final closes killed with SIGKILL at random moments and run again.

All sales are cash sales of А-92 at a base price of 50 without rules, so a
sale of V litres paying 50 V - 25 H records A = V, B = H / 2 (the discount
litres) and C = 50 V - 25 H: whole and half numbers, whose sums are exact in
binary floating point, so every comparison below is exact (Summa, kept with
four decimals, to four decimals).

The kill trials draw their moments from a seeded generator; the seed is
printed. VELNOR_KILLS sets the number of trials (20 by default) and
VELNOR_KILL_SEED repeats a run's moments.
"""

import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import COMMAND_TIMEOUT, Station, main, record_stem

CONF = "payment 0 Наличные\nfuel А-92 50\n"
FUEL = "А-92"
BASE_PRICE = 50
# A query that prints one line once the module is loaded and ready.
READY_QUERY = f"discount 0 {FUEL} 1\n"

# The killed closes run on stations in memory when the machine has a tmpfs:
# SIGKILL leaves the page cache intact, so what a killed process wrote is
# there either way, and without a disk's fsync a final close of a thousand
# records takes a fraction of a second rather than many seconds.
MEMORY_DIR = "/dev/shm" if os.access("/dev/shm", os.W_OK | os.X_OK) else None

# The key columns of a bonus table row.
ROW_KEY = ("SmenaNum", "VidOpl", "SubVidOpl", "GSM", "Porog", "NameBonus", "KA")


def note(text):
    print(text, file=sys.stderr, flush=True)


def sale_line(sub, volume, halves):
    """A sale of `volume` litres that records `halves` / 2 discount litres."""
    return f"sale 0 {FUEL} {volume} {volume} {BASE_PRICE * volume - 25 * halves} --sub {sub}\n"


def sale_totals(volume, halves):
    return (float(volume), halves / 2, float(BASE_PRICE * volume - 25 * halves))


def random_sale(rng):
    volume = rng.randint(1, 9)
    return volume, rng.randint(0, 2 * volume - 1)


def add(totals, key, values):
    old = totals.get(key, (0.0, 0.0, 0.0))
    totals[key] = tuple(a + b for a, b in zip(old, values))


def stem(sub):
    return record_stem(0, FUEL, 0, "", sub=sub)


def pending_or_live(names):
    """The registry value names that still hold a sale total: live records
    (BS_) and transfers not yet settled (BT_)."""
    return [n for n in names if n[:3].upper() in ("BS_", "BT_")]


class Desk:
    """One `velnor-host run -` process fed line by line; its answers are
    collected with their arrival times."""

    def __init__(self, station):
        self.proc = subprocess.Popen(
            station.command("run", "-"), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True, encoding="utf-8", env=station.env())
        self.lines = []  # (time, line)
        self.err = ""
        self.changed = threading.Condition()
        self.timer = threading.Timer(COMMAND_TIMEOUT * 3, self.proc.kill)
        self.timer.start()
        self.readers = [threading.Thread(target=self._read_out),
                        threading.Thread(target=self._read_err)]
        for reader in self.readers:
            reader.start()

    def _read_out(self):
        for line in self.proc.stdout:
            with self.changed:
                self.lines.append((time.monotonic(), line))
                self.changed.notify_all()

    def _read_err(self):
        self.err = self.proc.stderr.read()

    def send(self, text):
        self.proc.stdin.write(text)
        self.proc.stdin.flush()

    def wait_for(self, count):
        """Waits until `count` answers have come (or the process ended)."""
        with self.changed:
            self.changed.wait_for(lambda: len(self.lines) >= count or self.proc.poll() is not None,
                                  timeout=COMMAND_TIMEOUT)
        return len(self.lines) >= count

    def finish(self):
        """Ends the input, waits for the process; its exit status."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        self.proc.wait()
        for reader in self.readers:
            reader.join()
        self.timer.cancel()
        self.proc.stdout.close()
        self.proc.stderr.close()
        return self.proc.returncode

    def answers(self):
        return [line for _, line in self.lines]


class Close:
    """`velnor-host close-shift SHIFT --final` started in the background; the
    rows it prints are not read (a thousand of them would fill the pipe)."""

    def __init__(self, station, shift):
        self.err_file = tempfile.TemporaryFile(mode="w+", encoding="utf-8")
        self.started = time.monotonic()
        self.proc = subprocess.Popen(station.command("close-shift", shift, "--final"),
                                     stdout=subprocess.DEVNULL, stderr=self.err_file,
                                     env=station.env())
        self.ended = None

    def wait(self):
        if self.err_file.closed:  # waited for already
            return self.proc.returncode
        try:
            self.proc.wait(timeout=COMMAND_TIMEOUT * 3)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        if self.ended is None:
            self.ended = time.monotonic()
        self.err_file.seek(0)
        self.err = self.err_file.read()
        self.err_file.close()
        return self.proc.returncode

    def running(self):
        if self.proc.poll() is None:
            return True
        if self.ended is None:
            self.ended = time.monotonic()
        return False


class ExactlyOnceTest(unittest.TestCase):
    # --- reading the outcome

    def registry_complete_totals(self, station):
        totals = station.registry_totals()
        for name, values in totals.items():
            self.assertNotIn(None, values, f"{name} lacks a value: {values}")
        return totals

    def table_totals(self, station, shift):
        """The shift's bonus table rows summed per record stem."""
        totals = {}
        for row in station.bonus_rows(shift):
            self.assertEqual((row["VidOpl"], row["GSM"], row["Porog"], row["NameBonus"],
                              row["KA"]), (0, FUEL, 0, "", 0), row)
            add(totals, stem(row["SubVidOpl"]),
                (row["ProdanoL"], row["BonusL"], row["Summa"]))
        return totals

    def assert_sums(self, got, want, context):
        """Per record stem: A and B exactly, C to four decimals."""
        self.assertEqual(set(got), set(want), context)
        for key in want:
            (a, b, c), (wa, wb, wc) = got[key], want[key]
            self.assertEqual((a, b), (wa, wb), f"{context}: {key} A, B")
            self.assertAlmostEqual(c, wc, places=4, msg=f"{context}: {key} C")

    # --- 1. several desks at once

    def test_concurrent_desks_lose_no_sale(self):
        desks_count, sales_per_desk = 4, 500
        rng = random.Random(1)
        subs = ["D1", "D2", "D3"]
        scripts = []
        expected = {}
        for _ in range(desks_count):
            lines = []
            for _ in range(sales_per_desk):
                sub = rng.choice(subs)
                volume, halves = random_sale(rng)
                lines.append(sale_line(sub, volume, halves))
                add(expected, stem(sub), sale_totals(volume, halves))
            scripts.append("".join(lines))

        station = Station(self, CONF)
        desks = [Desk(station) for _ in range(desks_count)]
        try:
            # Every desk has its module loaded before any of them sells, so
            # the sales really overlap.
            for desk in desks:
                desk.send(READY_QUERY)
            for desk in desks:
                self.assertTrue(desk.wait_for(1), desk.err)
            feeders = [threading.Thread(target=desk.send, args=(script,))
                       for desk, script in zip(desks, scripts)]
            for feeder in feeders:
                feeder.start()
            for feeder in feeders:
                feeder.join()
        finally:
            codes = [desk.finish() for desk in desks]

        for i, (desk, code) in enumerate(zip(desks, codes)):
            answers = desk.answers()
            self.assertEqual((code, desk.err), (0, ""), f"desk {i}")
            self.assertEqual(len(answers), 1 + sales_per_desk, f"desk {i}")
            self.assertEqual(answers[1:], ["sale ok\n"] * sales_per_desk, f"desk {i}")
        got = self.registry_complete_totals(station)
        lost = {k: tuple(w - g for w, g in zip(expected[k], got.get(k, (0, 0, 0))))
                for k in expected}
        note(f"concurrent desks: recorded {got}, expected {expected}, missing {lost}")
        self.assert_sums(got, expected, "registry after four desks")

    # --- 2. closes while a desk sells

    def test_final_closes_during_sales(self):
        sales_count, wanted_closes = 1000, 6
        rng = random.Random(2)
        subs = ["C1", "C2", "C3"]
        sales = []
        for _ in range(sales_count):
            sub = rng.choice(subs)
            volume, halves = random_sale(rng)
            sales.append((sub, volume, halves))

        station = Station(self, CONF)
        # A close of an empty shift gives the first pace.
        first = Close(station, 1)
        self.assertEqual(first.wait(), 0, first.err)
        last_duration = first.ended - first.started

        desk = Desk(station)
        closes = []
        fed = 0
        try:
            desk.send(READY_QUERY)
            self.assertTrue(desk.wait_for(1), desk.err)
            # One close at a time, and sales one after another for as long as
            # it runs: each waits for its acknowledgement, so the desk really
            # records while the close transfers. The pause between sales
            # spreads what is left over the closes still wanted, judged by the
            # last close's duration.
            while fed < sales_count:
                rounds_left = max(1, wanted_closes - len(closes))
                share = -(-(sales_count - fed) // rounds_left)
                pause = last_duration / share
                close = Close(station, 1)
                closes.append(close)
                sold = 0
                while fed < sales_count and sold < share and close.running():
                    desk.send(sale_line(*sales[fed]))
                    fed += 1
                    sold += 1
                    self.assertTrue(desk.wait_for(1 + fed), desk.err)
                    time.sleep(pause)
                close.wait()
                last_duration = close.ended - close.started
        finally:
            code = desk.finish()
            for close in closes:
                close.wait()

        answers = desk.answers()
        self.assertEqual((code, desk.err), (0, ""))
        self.assertEqual(answers[1:], ["sale ok\n"] * sales_count)
        for i, close in enumerate(closes):
            self.assertEqual(close.proc.returncode, 0, f"close {i}: {close.err}")
        ack_times = [t for t, _ in desk.lines[1:]]
        overlapping = sum(1 for c in closes
                          if any(c.started <= t <= c.ended for t in ack_times))
        note(f"closes during sales: {len(closes)} closes, {overlapping} with sales"
             " acknowledged while they ran")
        # Without closes amid the sales the check below would prove nothing.
        self.assertGreaterEqual(overlapping, 2)

        expected = {}
        for sub, volume, halves in sales:
            add(expected, stem(sub), sale_totals(volume, halves))
        moved = self.table_totals(station, 1)
        kept = self.registry_complete_totals(station)
        got = dict(moved)
        for key, values in kept.items():
            add(got, key, values)
        for key in expected:
            got.setdefault(key, (0.0, 0.0, 0.0))
        differences = {k: tuple(g - w for g, w in zip(got[k], expected[k])) for k in expected}
        note(f"closes during sales: table + registry minus acknowledged: {differences}")
        self.assert_sums(got, expected, "bonus table + registry after closes amid sales")
        self.assertEqual([n for n in station.registry_value_names()
                          if n[:3].upper() == "BT_"], [])

    # --- 3. final closes killed

    SEEDED = 1000
    SHIFT = 7

    def seed_station(self):
        """A station holding SEEDED records, one sale each; the expected bonus
        row of each: {key: (Price, ProdanoL, BonusL, Summa)}."""
        rng = random.Random(3)
        station = Station(self, CONF, parent=MEMORY_DIR)
        lines, expected = [], {}
        for i in range(self.SEEDED):
            sub = f"S{i:04d}"
            volume, halves = random_sale(rng)
            lines.append(sale_line(sub, volume, halves))
            a, b, c = sale_totals(volume, halves)
            expected[(self.SHIFT, 0, sub, FUEL, 0.0, "", 0)] = (float(BASE_PRICE), a, b, c)
        answers = station.ok("run", "-", stdin="".join(lines))
        self.assertEqual(answers, ["sale ok"] * self.SEEDED)
        registry = self.registry_complete_totals(station)
        self.assertEqual(len(registry), self.SEEDED)
        for key, (_, a, b, c) in expected.items():
            self.assertEqual(registry[stem(key[2])], (a, b, c))
        return station, expected

    def exactly_once_problems(self, station, expected):
        """What is wrong with a station after its final close: missing,
        doubled, extra or wrong rows, and totals left in the registry."""
        problems = []
        seen = {}
        for row in station.bonus_rows():
            key = tuple(row[c] for c in ROW_KEY)
            values = (row["Price"], row["ProdanoL"], row["BonusL"], row["Summa"])
            if key in seen:
                problems.append(f"row {key} twice")
                continue
            seen[key] = values
            if key not in expected:
                problems.append(f"extra row {key} {values}")
                continue
            price, a, b, c = expected[key]
            if (values[1], values[2]) != (a, b) or round(values[0] - price, 4) != 0 \
                    or round(values[3] - c, 4) != 0:
                problems.append(f"row {key} holds {values}, expected {expected[key]}")
        missing = [k for k in expected if k not in seen]
        if missing:
            problems.append(f"{len(missing)} records missing, e.g. {missing[:3]}")
        left = pending_or_live(station.registry_value_names())
        if left:
            problems.append(f"{len(left)} values left in the registry, e.g. {left[:3]}")
        return problems

    def test_killed_final_close_transfers_exactly_once(self):
        kills = int(os.environ.get("VELNOR_KILLS", "20"))
        seed = int(os.environ.get("VELNOR_KILL_SEED", random.randrange(1 << 31)))
        note(f"killed closes: seed {seed} (VELNOR_KILL_SEED), {kills} trials (VELNOR_KILLS)")
        moments = random.Random(seed)
        seeded, expected = self.seed_station()

        # An unkilled final close: its duration bounds the kill moments.
        whole = seeded.copy()
        close = Close(whole, self.SHIFT)
        self.assertEqual(close.wait(), 0, close.err)
        duration = close.ended - close.started
        self.assertEqual(self.exactly_once_problems(whole, expected), [])
        note(f"killed closes: an unkilled final close of {self.SEEDED} records took"
             f" {duration:.3f} s")

        # Even trials kill anywhere in the close; odd trials within a window
        # that narrows towards the transfer: a kill that came before any row
        # raises its start, one that came after the last row lowers its end.
        low, high = 0.0, duration
        outcomes = []
        for trial in range(kills):
            if trial % 2 == 0:
                delay = moments.uniform(0.0, duration)
            else:
                delay = moments.uniform(low, high)
            station = seeded.copy()
            close = Close(station, self.SHIFT)
            time.sleep(max(0.0, close.started + delay - time.monotonic()))
            close.proc.kill()
            code = close.wait()
            rows = len(station.bonus_rows(self.SHIFT))
            pending = [n for n in station.registry_value_names() if n[:3].upper() == "BT_"]
            if code == 0:
                outcome = "finished"
            elif rows == 0:
                outcome = "before rows, pending values" if pending else "before any move"
            elif rows < self.SEEDED:
                outcome = "some rows in"
            else:
                outcome = "all rows in"
            if outcome.startswith("before") and low <= delay < high:
                low = delay
            elif outcome in ("all rows in", "finished") and low < delay <= high:
                high = delay
            if high - low < 0.002:
                low, high = max(0.0, low - 0.01), high + 0.01
            outcomes.append(outcome)
            context = (f"seed {seed}, trial {trial}: killed after {delay:.3f} s ({outcome},"
                       f" {rows} rows, {len(pending)} pending values)")
            note(f"killed closes: {context}")

            with self.subTest(trial=trial, seed=seed, delay=round(delay, 3), outcome=outcome):
                self.assertIn(code, (-signal.SIGKILL, 0), f"{context}: {close.err}")
                # The rows of one close are committed together.
                self.assertNotEqual(outcome, "some rows in", context)
                rerun = station.run("close-shift", self.SHIFT, "--final")
                self.assertEqual(rerun.code, 0, f"{context}: rerun {rerun}")
                problems = self.exactly_once_problems(station, expected)
                self.assertEqual(problems, [], context)

        # Mid-transfer: the totals moved into pending values, their rows
        # not yet committed or committed but the values not yet dropped.
        mid = sum(outcomes.count(o) for o in ("before rows, pending values", "all rows in"))
        note(f"killed closes: {mid} of {kills} kills landed mid-transfer; outcomes:"
             + "".join(f"\n  {o}: {outcomes.count(o)}" for o in sorted(set(outcomes))))
        self.assertGreaterEqual(mid, 1, f"seed {seed}: no kill landed mid-transfer: {outcomes}")


if __name__ == "__main__":
    main()
