# SPDX-License-Identifier: MIT
"""A final close gives every sale total it moves towards the bonus table an
identity of its own, which the total's row carries in BonusTable.TransferId;
a close that was interrupted is settled by looking that identity up (found:
the pending total is dropped; not found: it is posted). So every total
reaches the table exactly once when a desk is killed while another desk
posts rows identical to its own, when the server goes down in the middle of
three desks' closes, and when two processes close one desk's shift at once;
four desks merging their first closes at the same instant make one row per
key; and a table made before identities keeps the likeness rules until
upgrade-db, after which closes use identities.

The desks share one station database: a fresh PostgreSQL database (each
desk connects as the desk role), or one SQLite file that every desk's
station.conf names by its absolute path. A `database` path may lie outside
the station directory, and SQLite's write lock serialises the desks' writes
as the advisory lock does on PostgreSQL, so the claims that hold for desks
sharing a database are tried on both kinds wherever no server is stopped.

Sales as in desks_test: cash А-92 at 50 without rules, whole and half
numbers, so every sum is exact. A desk's totals come from a registry seeded
once and copied into it before each round; giving two desks the same copy
gives them identical totals (same keys, litres, discount litres, money).

Kill moments come from a seeded generator, whose seed is printed:
VELNOR_KILL_SEED repeats a run's moments, VELNOR_KILLS sets the number of
killed rounds of the killed-desk test (20 per database kind by default).
Each test prints a figures line: rounds, totals expected, rows in the table,
lost, doubled, kept (pending or live totals left in the desks' registries).
"""

import collections
import os
import random
import re
import shutil
import signal
import sqlite3
import sys
import tempfile
import time
import unittest
import urllib.parse
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from database_upgrade_test import OLD_POSTGRES_TABLES
from desk_fixture import (DeskStation, PgServer, TableHolder, fresh_database, psql,
                          wait_all, ROW_KEY, ROW_VALUES)
from desks_test import (BASE_PRICE, CONF, MEMORY_DIR, note, random_sale, row_key, sale_line,
                        sale_totals, write_script)
from exactly_once_test import READY_QUERY, Desk
from station_fixture import COMMAND_TIMEOUT, main

POSTGRES, SQLITE = "PostgreSQL", "SQLite"
KINDS = (POSTGRES, SQLITE)

KILLS = int(os.environ.get("VELNOR_KILLS", "20"))
# Unkilled rounds allowed for seeing a close's totals pending once.
CALIBRATIONS = 5
TRANSFER_ID = re.compile(r"\btransfer ([0-9a-f]{32})\b")

Row = collections.namedtuple("Row", "key values transfer")


def kill_seed(test_name):
    seed = int(os.environ.get("VELNOR_KILL_SEED", random.randrange(1 << 31)))
    note(f"{test_name}: seed {seed} (VELNOR_KILL_SEED)")
    return seed


def figures(test_name, rounds, expected, in_table, lost, doubled, kept):
    note(f"{test_name}: figures: rounds {rounds}, totals expected {expected}, in the table"
         f" {in_table}, lost {lost}, doubled {doubled}, kept {kept}")


class SharedDatabase:
    """The station database that a test's desks share: a fresh PostgreSQL
    database (on the suite's server, or on `server_uri`'s), or a SQLite file
    in a fresh directory, which each desk's station.conf names by path."""

    def __init__(self, test, kind, server_uri=None):
        self.test = test
        self.kind = kind
        if kind == POSTGRES:
            self.location = fresh_database(test, server_uri)
        else:
            folder = tempfile.mkdtemp(prefix="velnor-shared-", dir=MEMORY_DIR)
            test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
            self.location = os.path.join(folder, "azs.db")

    def desk(self, conf=CONF):
        return DeskStation(self.test, conf, self.location, parent=MEMORY_DIR)

    def execute(self, sql):
        if self.kind == POSTGRES:
            psql(self.location, sql)
            return
        db = sqlite3.connect(self.location, timeout=COMMAND_TIMEOUT)
        try:
            db.executescript(sql)
        finally:
            db.close()

    def query(self, sql):
        """The rows of a SELECT: tuples of text (PostgreSQL, NULL as "") or
        of SQLite's own values."""
        if self.kind == POSTGRES:
            return [tuple(line.split("\t")) for line in psql(self.location, sql)]
        db = sqlite3.connect(self.location, timeout=COMMAND_TIMEOUT)
        try:
            return db.execute(sql).fetchall()
        finally:
            db.close()

    def rows(self, shift=None, identities=True):
        """The bonus rows in insertion order. Decimal(text) and
        Decimal(float) are both exact, so the halves sold compare exactly.
        `identities`: the table has TransferId (None where it is unset)."""
        columns = ", ".join(ROW_KEY + ROW_VALUES + (("transferid",) if identities else ()))
        where = "" if shift is None else f" WHERE smenanum = {int(shift)}"
        order = "id" if self.kind == POSTGRES else "rowid"
        rows = []
        for f in self.query(f"SELECT {columns} FROM bonustable{where} ORDER BY {order}"):
            key = (int(f[0]), int(f[1]), f[2], f[3], Decimal(f[4]), f[5], int(f[6]))
            transfer = (f[11] or None) if identities else None
            rows.append(Row(key, tuple(Decimal(v) for v in f[7:11]), transfer))
        return rows

    def holding(self, transfers):
        """How many rows carry one of the transfer identities."""
        if not transfers:
            return 0
        listed = ", ".join(f"'{t}'" for t in transfers)  # 32 hex digits each
        return int(self.query(f"SELECT count(*) FROM bonustable WHERE transferid IN ({listed})")[0][0])


def desk_sales(rng, records, extra_litres=0):
    """Sale lines of one sale per key R0000.., and the row each key's total
    makes: {sub: (Price, ProdanoL, BonusL, Summa)}."""
    lines, rows = [], {}
    for r in range(records):
        sub = f"R{r:04d}"
        volume, halves = random_sale(rng)
        volume += extra_litres
        lines.append(sale_line(sub, volume, halves))
        rows[sub] = (Decimal(BASE_PRICE),) + sale_totals(volume, halves)
    return lines, rows


def load_registry(desk, template):
    """Replaces the desk's registry by a copy of `template` (no process may
    have either open): the desk holds exactly the template's totals."""
    source = sqlite3.connect(template)
    target = sqlite3.connect(os.path.join(desk.dir, "registry.db"))
    try:
        source.backup(target)
    finally:
        target.close()
        source.close()


def live(names):
    return [n for n in names if n[:3].upper() == "BS_"]


def pending(names):
    return [n for n in names if n[:3].upper() == "BT_"]


def wait_for(close, condition):
    """Waits until `condition()` holds while the close runs; the moment it
    was seen to, or None when the close ended first."""
    while close.running():
        if condition():
            return time.monotonic()
        time.sleep(0.0005)
    return None


def wait_for_pending(close, desk):
    """The moment the close was seen to have moved its desk's totals to
    pending entries; None when it ended first."""
    return wait_for(close, lambda: pending(desk.pending_or_live()))


def kill_after_move(close, desk, delay=0.0):
    """Kills the close `delay` seconds after its totals are first seen
    pending (if it has not ended by then); its Result."""
    seen = wait_for_pending(close, desk)
    if seen is not None:
        time.sleep(max(0.0, seen + delay - time.monotonic()))
        close.proc.kill()
    return close.wait()


class KillMoments:
    """When to kill a final close, from a seeded generator: odd draws
    anywhere in `duration` after its start; even draws within `transfer`
    (the time its totals stay pending: posting, commit, dropping) after they
    are first seen pending, where the kills that test the settling land."""

    def __init__(self, seed, duration, transfer):
        self.rng = random.Random(seed)
        self.duration, self.transfer = duration, transfer
        self.drawn = 0

    def kill(self, close, desk, started):
        """Kills the close at the next moment; its Result and the moment's text."""
        self.drawn += 1
        if self.drawn % 2 == 0:
            delay = self.rng.uniform(0.0, self.transfer)
            return kill_after_move(close, desk, delay), f"{delay:.3f} s after the move"
        delay = self.rng.uniform(0.0, self.duration)
        time.sleep(max(0.0, started + delay - time.monotonic()))
        close.proc.kill()
        return close.wait(), f"{delay:.3f} s after the start"


# Where a kill landed in a final close.
BEFORE_MOVE = "before the move"          # the desk's live totals are all there
PENDING = "pending"                      # moved to pending entries (without identities)
MOVED = "pending, rows not in"           # moved to pending entries; their rows not committed
ROWS_IN = "pending, rows in"             # the rows committed; the entries not yet dropped
FINISHED = "finished"                    # exit 0, or killed after dropping the entries


class TransferIdentityTest(unittest.TestCase):
    # --- shared steps

    def seeded_registry(self, database, lines):
        """A registry holding the sales of `lines`, made by a desk of its own."""
        desk = database.desk()
        self.assertEqual(desk.ok("run", write_script(desk, "sales.txt", lines)),
                         ["sale ok"] * len(lines))
        return os.path.join(desk.dir, "registry.db")

    def assert_closed(self, desk, result, context):
        """A close that exits 0 has left no total in the desk's registry."""
        self.assertEqual(result.code, 0, f"{context}: {result}")
        self.assertEqual(desk.pending_or_live(), [], f"{context}: exit 0 with totals left")

    def killed_outcome(self, database, desk, result, identities):
        """Where the kill of the desk's final close landed, told by its
        registry and, for pending entries with identities, by their rows."""
        names = desk.pending_or_live()
        if result.code == 0 or not names:
            return FINISHED
        if live(names):
            self.assertEqual(pending(names), [], "the move to pending is one registry transaction")
            return BEFORE_MOVE
        if not identities:
            return PENDING
        transfers = TRANSFER_ID.findall("\n".join(desk.ok("pending")))
        self.assertEqual(len(transfers), len(names), "a pending entry without its identity")
        held = database.holding(transfers)
        # The rows of one opening of the table are committed together.
        self.assertIn(held, (0, len(transfers)), "the rows of one close went in part-way")
        return MOVED if held == 0 else ROWS_IN

    def kill_rounds(self, name, database, desks, templates, seed, trials, identities, want):
        """Rounds of final closes of two desks at once, each round a shift of
        its own after `want`'s, each desk given its template's totals: first
        unkilled rounds until one has seen the totals pending (they time the
        kill moments; on a busy machine a short pending window can slip
        between two looks), then the first desk's close killed in each of
        `trials` rounds and run again (every other round after pending
        settle), while the second desk closes. Adds the rows due to `want`;
        the (lost, doubled) rows, where the kills landed and the rounds run."""
        killed, other = desks
        first_shift = max((row[0][0] for row in want), default=0) + 1
        moments, outcomes, lost, doubled = None, [], 0, 0
        unkilled, trial = 0, 0
        while trial < trials:
            shift = first_shift + unkilled + trial
            for desk, (template, totals) in zip(desks, templates):
                load_registry(desk, template)
                for sub, values in totals.items():
                    want[(row_key(shift, sub), values)] += 1
            closes = [desk.start("close-shift", shift, "--final") for desk in desks]
            started = time.monotonic()
            if moments is None:
                unkilled += 1
                moved = wait_for_pending(closes[0], killed)
                dropped = wait_for(closes[0], lambda: not pending(killed.pending_or_live()))
                results = wait_all(closes)
                ended = time.monotonic()
                for desk, result in zip(desks, results):
                    self.assert_closed(desk, result, f"{name}: unkilled closes")
                if moved is None:
                    self.assertLess(unkilled, CALIBRATIONS,
                                    f"{name}: the totals were never seen pending")
                    note(f"{name}: unkilled round {unkilled} did not see the totals pending")
                    continue
                moments = KillMoments(seed, ended - started, (dropped or ended) - moved)
                note(f"{name}: unkilled closes took {moments.duration:.3f} s; the totals were"
                     f" pending for {moments.transfer:.3f} s")
                continue
            trial += 1
            first, moment = moments.kill(closes[0], killed, started)
            second = closes[1].wait()
            context = f"{name}, seed {seed}, trial {trial}, killed {moment}"
            self.assertIn(first.code, (0, -signal.SIGKILL), f"{context}: {first}")
            self.assert_closed(other, second, f"{context}: the other desk")
            outcome = self.killed_outcome(database, killed, first, identities)
            outcomes.append(outcome)
            note(f"{context}: {outcome}")
            if trial % 2:
                settled = killed.run("pending", "settle")
                self.assertEqual(settled.code, 0, f"{context}: pending settle: {settled}")
                self.assertEqual(pending(killed.pending_or_live()), [], f"{context}: settled")
            self.assert_closed(killed, killed.run("close-shift", shift, "--final"),
                               f"{context}: the close again")
            missing, extra = self.missing_and_extra(database.rows(shift, identities), want, shift)
            lost, doubled = lost + missing, doubled + extra
            self.assertEqual((missing, extra), (0, 0), f"{context}: lost, doubled rows")
        note(f"{name}: kills landed:" + "".join(f" {o}: {outcomes.count(o)};"
                                               for o in sorted(set(outcomes))))
        return lost, doubled, outcomes, unkilled + trials

    def missing_and_extra(self, rows, want, shift):
        """(lost, doubled) in one shift's rows: the (key, values) rows of
        `want` in that shift that are not there, and rows beyond them."""
        want = collections.Counter({row: n for row, n in want.items() if row[0][0] == shift})
        got = collections.Counter((row.key, row.values) for row in rows)
        return sum((want - got).values()), sum((got - want).values())

    def kept(self, desks):
        return sum(len(desk.pending_or_live()) for desk in desks)

    # --- 1. a desk killed while another posts identical rows

    def test_killed_desk_beside_identical_rows(self):
        seed = kill_seed("identical rows")
        for kind in KINDS:
            with self.subTest(database=kind):
                self.killed_desk_beside_identical_rows(kind, seed)

    def killed_desk_beside_identical_rows(self, kind, seed):
        records = 200
        name = f"identical rows ({kind})"
        database = SharedDatabase(self, kind)
        desks = [database.desk(), database.desk()]
        desks[0].ok("init-db")
        lines, totals = desk_sales(random.Random(11), records)
        template = (self.seeded_registry(database, lines), totals)

        want = collections.Counter()
        lost, doubled, outcomes, rounds = self.kill_rounds(
            name, database, desks, [template, template], seed, KILLS, True, want)
        rows = database.rows()
        self.assertEqual(len({row.transfer for row in rows}), len(rows),
                         "every row carries an identity of its own")
        kept = self.kept(desks)
        figures(name, f"{rounds} ({KILLS} killed)", sum(want.values()), len(rows), lost,
                doubled, kept)
        self.assertEqual((lost, doubled, kept), (0, 0, 0))
        self.assertGreaterEqual(outcomes.count(MOVED) + outcomes.count(ROWS_IN), 1,
                                f"seed {seed}: no kill landed with totals pending: {outcomes}")

    # --- 2. the server goes down in the middle of three desks' closes

    # When the server is killed: how many desks' closes have committed; the
    # others have moved their totals to pending values and wait for the
    # table, which a session holds.
    SERVER_KILLS = [
        ("while every desk's totals are pending", 0),
        ("once one desk's rows are in", 1),
        ("once two desks' rows are in", 2),
    ]

    def test_server_killed_during_three_desks_closes(self):
        records, name = 300, "server killed"
        server = PgServer(self.addCleanup)
        database = SharedDatabase(self, POSTGRES, server.uri)
        desks = [database.desk() for _ in range(3)]
        desks[0].ok("init-db")
        lines, totals = desk_sales(random.Random(23), records)
        template = self.seeded_registry(database, lines)

        want = collections.Counter()
        lost = doubled = 0
        for shift, (moment, committed) in enumerate(self.SERVER_KILLS, 1):
            for desk in desks:
                load_registry(desk, template)
            for sub, values in totals.items():
                want[(row_key(shift, sub), values)] += len(desks)
            for i, desk in enumerate(desks[:committed]):
                self.assert_closed(desk, desk.run("close-shift", shift, "--final"),
                                   f"round {shift}: desk {i} before the others")
            holder = TableHolder(self, database.location)
            closes = [desk.start("close-shift", shift, "--final") for desk in desks[committed:]]
            waiting = desks[committed:]
            while any(c.running() for c in closes) and \
                    not all(pending(desk.pending_or_live()) for desk in waiting):
                time.sleep(0.002)
            server.kill()
            holder.close()
            results = wait_all(closes)
            codes = [r.code for r in results]
            note(f"{name}: round {shift}, {moment}: exit codes of the waiting desks {codes}")
            for i, result in enumerate(results, committed):
                self.assertEqual(result.code, 1, f"round {shift}: desk {i}: {result}")

            server.restart()
            again = wait_all([desk.start("close-shift", shift, "--final") for desk in desks])
            for i, (desk, result) in enumerate(zip(desks, again)):
                self.assert_closed(desk, result, f"round {shift}: desk {i} after the restart")
            missing, extra = self.missing_and_extra(database.rows(shift), want, shift)
            lost, doubled = lost + missing, doubled + extra

        rows = database.rows()
        kept = self.kept(desks)
        figures(name, len(self.SERVER_KILLS), sum(want.values()), len(rows), lost, doubled, kept)
        self.assertEqual((lost, doubled, kept), (0, 0, 0))

    # --- 3. four desks' first merging closes at the same instant

    def test_four_desks_first_merges_at_once_make_one_row_per_key(self):
        for kind in KINDS:
            with self.subTest(database=kind):
                self.four_desks_merge_at_once(kind)

    def four_desks_merge_at_once(self, kind):
        desks_count, keys, rounds = 4, 40, 3
        name = f"merges at once ({kind})"
        database = SharedDatabase(self, kind)
        # A close that is not final adds each total into the shift's row of
        # its key and keeps it, so every round's shift gets the same sums.
        desks = [database.desk(CONF + "merge-bonus true\n") for _ in range(desks_count)]
        desks[0].ok("init-db")
        rng = random.Random(37)
        sums = {}
        for desk in desks:
            lines, rows = desk_sales(rng, keys)
            self.assertEqual(desk.ok("run", write_script(desk, "sales.txt", lines)),
                             ["sale ok"] * keys)
            for sub, values in rows.items():
                old = sums.get(sub, (Decimal(BASE_PRICE),) + (Decimal(0),) * 3)
                sums[sub] = old[:1] + tuple(a + b for a, b in zip(old[1:], values[1:]))

        lost = doubled = 0
        for shift in range(1, rounds + 1):
            # Each desk has its module loaded before any is told to close.
            processes = [Desk(desk) for desk in desks]
            try:
                for process in processes:
                    process.send(READY_QUERY)
                for process in processes:
                    self.assertTrue(process.wait_for(1), process.err)
                for process in processes:
                    process.send(f"close-shift {shift}\n")
            finally:
                codes = [process.finish() for process in processes]
            for i, (process, code) in enumerate(zip(processes, codes)):
                self.assertEqual((code, process.err), (0, ""), f"round {shift}, desk {i}")
            by_key = collections.defaultdict(list)
            for row in database.rows(shift):
                by_key[row.key[2]].append(row.values)
            # A key is short when its row is missing or holds less than the
            # four desks' sums; over when it has several rows or holds more.
            short, over = [], [s for s in by_key if s not in sums]
            for sub, want in sums.items():
                got = by_key.get(sub, [])
                if len(got) > 1 or (got and any(g > w for g, w in zip(got[0], want))):
                    over.append(sub)
                if not got or (len(got) == 1 and any(g < w for g, w in zip(got[0], want))):
                    short.append(sub)
            note(f"{name}: round {shift}: {sum(map(len, by_key.values()))} rows for {keys} keys;"
                 f" keys short {short[:3]}, keys over or split {over[:3]}")
            lost, doubled = lost + len(short), doubled + len(over)

        rows = database.rows()
        kept = sum(len(pending(desk.pending_or_live())) for desk in desks)
        figures(name, rounds, desks_count * keys * rounds, f"{len(rows)} rows for"
                f" {keys * rounds} keys", lost, doubled, kept)
        self.assertEqual((lost, doubled, kept), (0, 0, 0), "keys short, keys over or split, kept")
        self.assertEqual(sorted((row.key, row.values) for row in rows),
                         sorted((row_key(shift, sub), sums[sub]) for shift in range(1, rounds + 1)
                                for sub in sums))

    # --- 4. two processes close one desk's shift at the same moment

    def test_two_processes_closing_one_desk_at_once(self):
        seed = kill_seed("one desk twice")
        for kind in KINDS:
            with self.subTest(database=kind):
                self.two_processes_closing_one_desk(kind, random.Random(seed), seed)

    def two_processes_closing_one_desk(self, kind, rng, seed):
        records, rounds = 200, 8
        name = f"one desk twice ({kind})"
        database = SharedDatabase(self, kind)
        desk = database.desk()
        desk.ok("init-db")
        lines, totals = desk_sales(random.Random(41), records)
        template = self.seeded_registry(database, lines)

        want = collections.Counter()
        duration, lost, doubled = None, 0, 0
        for shift in range(1, rounds + 1):
            load_registry(desk, template)
            for sub, values in totals.items():
                want[(row_key(shift, sub), values)] += 1
            # Odd rounds kill neither (the first times the closes); even
            # rounds kill one of the two, each in turn.
            victim = None if shift % 2 else (shift // 2) % 2
            processes = [Desk(desk), Desk(desk)]
            try:
                for process in processes:
                    process.send(READY_QUERY)
                for process in processes:
                    self.assertTrue(process.wait_for(1), process.err)
                started = time.monotonic()
                for process in processes:
                    process.send(f"close-shift {shift} --final\n")
                delay = None
                if victim is not None:
                    delay = rng.uniform(0.0, duration)
                    time.sleep(max(0.0, started + delay - time.monotonic()))
                    processes[victim].proc.kill()
            finally:
                codes = [process.finish() for process in processes]
            if duration is None:
                duration = time.monotonic() - started
            context = (f"{name}, seed {seed}, round {shift}"
                       + ("" if delay is None else f", process {victim} killed after {delay:.3f} s"))
            note(f"{context}: exit codes {codes}")
            for i, (process, code) in enumerate(zip(processes, codes)):
                if i == victim:
                    self.assertIn(code, (0, -signal.SIGKILL), f"{context}: {process.err}")
                else:
                    self.assertEqual((code, process.err), (0, ""), f"{context}: process {i}")
            if victim is None:
                self.assertEqual(desk.pending_or_live(), [], f"{context}: both exit 0, totals left")
            else:
                self.assert_closed(desk, desk.run("close-shift", shift, "--final"),
                                   f"{context}: the close again")
            missing, extra = self.missing_and_extra(database.rows(shift), want, shift)
            lost, doubled = lost + missing, doubled + extra

        rows = database.rows()
        kept = self.kept([desk])
        figures(name, rounds, sum(want.values()), len(rows), lost, doubled, kept)
        self.assertEqual((lost, doubled, kept), (0, 0, 0))

    # --- 5. a table made before identities

    def test_old_table_keeps_likeness_until_upgrade_db(self):
        seed = kill_seed("old table")
        records, kills = 200, 6
        name = "old table"
        database = SharedDatabase(self, POSTGRES)
        database.execute(OLD_POSTGRES_TABLES)
        # The rights a desk of such a station was given by hand.
        role = urllib.parse.urlsplit(database.location.desk).username
        database.execute(f"GRANT SELECT ON orgdog, vdcontractor TO {role};"
                         f" GRANT SELECT, INSERT, UPDATE ON bonustable TO {role}")
        killed, other = desks = [database.desk(), database.desk()]
        # The other desk sells ten litres more a sale: no row of one desk is
        # alike a row of the other, which the likeness rules need.
        killed_lines, killed_totals = desk_sales(random.Random(53), records)
        other_lines, other_totals = desk_sales(random.Random(53), records, extra_litres=10)
        killed_template = (self.seeded_registry(database, killed_lines), killed_totals)
        other_template = (self.seeded_registry(database, other_lines), other_totals)

        want = collections.Counter()
        lost, doubled, _, rounds = self.kill_rounds(name, database, desks,
                                                    [killed_template, other_template],
                                                    seed, kills, False, want)

        def expect_and_tally(shift, *desk_totals):
            nonlocal lost, doubled
            for totals in desk_totals:
                for sub, values in totals.items():
                    want[(row_key(shift, sub), values)] += 1
            missing, extra = self.missing_and_extra(database.rows(shift), want, shift)
            lost, doubled = lost + missing, doubled + extra
            self.assertEqual((missing, extra), (0, 0), f"{name}, shift {shift}")

        # A close killed with its totals pending leaves them so across
        # upgrade-db; its entries carry no identity and are settled by
        # likeness after it.
        shift = rounds + 1
        load_registry(killed, killed_template[0])
        result = kill_after_move(killed.start("close-shift", shift, "--final"), killed)
        self.assertTrue(pending(killed.pending_or_live()),
                        f"the close finished before its totals were seen pending: {result}")
        before = database.rows(identities=False)
        upgraded = killed.run("upgrade-db")
        self.assertEqual(upgraded.code, 0, upgraded)
        after = database.rows()
        self.assertEqual([(r.key, r.values) for r in after], [(r.key, r.values) for r in before])
        self.assertEqual({r.transfer for r in after}, {None})
        self.assert_closed(killed, killed.run("close-shift", shift, "--final"),
                           f"{name}: entries from before the upgrade settled")
        expect_and_tally(shift, killed_totals)

        # After the upgrade: identical totals, one desk killed with them
        # pending; the identities tell its rows from the other desk's.
        shift += 1
        for desk in desks:
            load_registry(desk, killed_template[0])
        closes = [desk.start("close-shift", shift, "--final") for desk in desks]
        first = kill_after_move(closes[0], killed)
        self.assert_closed(other, closes[1].wait(), f"{name}: the other desk after the upgrade")
        self.assertIn(first.code, (0, -signal.SIGKILL), first)
        self.assert_closed(killed, killed.run("close-shift", shift, "--final"),
                           f"{name}: the killed desk after the upgrade")
        expect_and_tally(shift, killed_totals, killed_totals)
        new_rows = database.rows(shift)
        self.assertNotIn(None, {r.transfer for r in new_rows}, "a final close's row without identity")
        self.assertEqual(len({r.transfer for r in new_rows}), len(new_rows))

        rows = database.rows()
        kept = self.kept(desks)
        figures(name, f"{rounds + 2} ({kills + 2} killed)", sum(want.values()), len(rows), lost,
                doubled, kept)
        self.assertEqual((lost, doubled, kept), (0, 0, 0))


if __name__ == "__main__":
    main()
