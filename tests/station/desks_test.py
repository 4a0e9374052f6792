# SPDX-License-Identifier: MIT
"""Several cash desks share one station database on PostgreSQL: each desk is
its own velnor-host process with its own registry, and all of them fill one
bonus table. Every acknowledged sale reaches that table exactly once when the
desks sell and close at the same moment, when two of them merge into the same
rows, and when the server goes down in the middle of their closes; and no
output or log ever shows the database password.

All sales are cash sales of А-92 at a base price of 50 without rules, so a
sale of V litres paying 50 V - 25 H records A = V, B = H / 2 (the discount
litres) and C = 50 V - 25 H: whole and half numbers, whose sums are exact in
binary floating point and in the table's NUMERIC money, so every comparison
below is exact.
"""

import collections
import os
import random
import re
import shutil
import sys
import tempfile
import time
import unittest
import urllib.parse
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desk_fixture import (DeskStation, PgServer, RowCounter, TableHolder, bonus_rows,
                          fresh_database, psql, suite_server_uri)
from station_fixture import main, record_stem

FUEL = "А-92"
BASE_PRICE = 50
CONF = f"payment 0 Наличные\nfuel {FUEL} {BASE_PRICE}\n"

# The desks of the tests that stop the server live in memory when the machine
# has a tmpfs: what is on trial is the server's going down, not the desks'
# disk, and thousands of durable sale records cost many seconds on a busy one.
MEMORY_DIR = "/dev/shm" if os.access("/dev/shm", os.W_OK | os.X_OK) else None


def sale_line(sub, volume, halves):
    """A sale of `volume` litres that records `halves` / 2 discount litres."""
    return f"sale 0 {FUEL} {volume} {volume} {BASE_PRICE * volume - 25 * halves} --sub {sub}\n"


def sale_totals(volume, halves):
    """(litres, discount litres, money) as exact decimals."""
    return (Decimal(volume), Decimal(halves) / 2, Decimal(BASE_PRICE * volume - 25 * halves))


def random_sale(rng):
    volume = rng.randint(1, 9)
    return volume, rng.randint(0, 2 * volume - 1)


def add(totals, key, values):
    old = totals.get(key, (Decimal(0),) * 3)
    totals[key] = tuple(a + b for a, b in zip(old, values))


def stem(sub):
    return record_stem(0, FUEL, 0, "", sub=sub)


def row_key(shift, sub):
    return (shift, 0, sub, FUEL, Decimal(0), "", 0)


def note(text):
    print(text, file=sys.stderr, flush=True)


def write_script(desk, name, lines):
    path = os.path.join(desk.dir, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(lines))
    return path


def run_at_once(processes):
    """Waits for processes started together; their Results, and whether
    every one was still running when the last had started (they really
    overlapped)."""
    started = time.monotonic()
    overlapped = all(p.running() for p in processes)
    ended = {}
    while len(ended) < len(processes):
        for i, p in enumerate(processes):
            if i not in ended and not p.running():
                ended[i] = time.monotonic()
        time.sleep(0.005)
    note(f"  {len(processes)} processes together: {max(ended.values()) - started:.2f} s")
    return [p.wait() for p in processes], overlapped


class DesksTest(unittest.TestCase):
    _server = None

    def own_server(self):
        """The server of the tests that stop it, shared by them (each uses a
        fresh database on it) and left running by each."""
        cls = type(self)
        if cls._server is None:
            cls._server = PgServer(cls.addClassCleanup)
        cls._server.ensure_running()
        return cls._server

    def assert_rows_are_desk_totals(self, rows, shift, desk_totals, context):
        """Exactly once, row by row: a final close inserts one row per
        record of each desk, so the rows of each key are exactly the desks'
        totals of that key (as multisets), each at the base price; and their
        sum is the sum of all the desks' sales."""
        got = collections.defaultdict(list)
        for row in rows:
            self.assertEqual(row.values[0], BASE_PRICE, f"{context}: price of {row}")
            got[row.key].append(row.values[1:])
        want = collections.defaultdict(list)
        for totals in desk_totals:
            for sub, values in totals.items():
                want[row_key(shift, sub)].append(values)
        missing = {k: v for k, v in want.items() if sorted(got.get(k, [])) != sorted(v)}
        extra = {k: v for k, v in got.items() if k not in want}
        self.assertEqual((missing, extra), ({}, {}),
                         f"{context}: keys whose rows differ from the desks' totals"
                         f" (expected rows / got rows {[(k, got.get(k)) for k in missing]})")

    def assert_registry_empty(self, desks, context):
        for i, desk in enumerate(desks):
            self.assertEqual(desk.pending_or_live(), [], f"{context}: desk {i} kept totals")

    # --- three desks sell, then close, at the same moment

    def test_three_desks_sell_and_close_at_once(self):
        desks_count, sales_per_desk, shift = 3, 300, 3
        subs = ["K1", "K2", "K3", "K4"]
        database = fresh_database(self)
        desks = [DeskStation(self, CONF, database) for _ in range(desks_count)]
        desks[0].ok("init-db")

        rng = random.Random(31)
        scripts, desk_totals = [], []
        for desk in desks:
            lines, totals = [], {}
            for _ in range(sales_per_desk):
                sub = rng.choice(subs)
                volume, halves = random_sale(rng)
                lines.append(sale_line(sub, volume, halves))
                add(totals, sub, sale_totals(volume, halves))
            scripts.append(write_script(desk, "sales.txt", lines))
            desk_totals.append(totals)

        note(f"three desks: {desks_count} x {sales_per_desk} sales")
        results, overlapped = run_at_once([d.start("run", s) for d, s in zip(desks, scripts)])
        self.assertTrue(overlapped, "the desks did not sell at the same time")
        for i, (desk, result, totals) in enumerate(zip(desks, results, desk_totals)):
            self.assertEqual((result.code, result.err), (0, ""), f"desk {i}: {result}")
            self.assertEqual(result.lines, ["sale ok"] * sales_per_desk, f"desk {i}")
            desk.assert_totals({stem(sub): tuple(map(float, v)) for sub, v in totals.items()})

        note("three desks: final closes")
        results, overlapped = run_at_once([d.start("close-shift", shift, "--final") for d in desks])
        self.assertTrue(overlapped, "the closes did not run at the same time")
        for i, result in enumerate(results):
            self.assertEqual((result.code, result.err), (0, ""), f"close of desk {i}: {result}")

        rows = bonus_rows(database)
        self.assert_rows_are_desk_totals(rows, shift, desk_totals, "after three closes at once")
        self.assertEqual(len(rows), sum(len(t) for t in desk_totals))
        self.assert_registry_empty(desks, "after three closes at once")
        # A desk prints the shift's rows of every desk that had closed before it.
        last = max(range(desks_count), key=lambda i: len(results[i].lines))
        self.assertEqual(len(results[last].lines), 1 + len(rows), results[last])

    # --- two desks merge into the same rows at the same moment

    def test_two_desks_merging_into_one_row_lose_no_update(self):
        rounds, keys, shift = 10, 16, 5
        subs = [f"M{k:02d}" for k in range(keys)]
        database = fresh_database(self)
        # "merge-bonus true": a close that is not final adds each record to
        # the shift's row of its key (Locate, Edit, Post) and keeps the record.
        desks = [DeskStation(self, CONF + "merge-bonus true\n", database) for _ in range(2)]
        desks[0].ok("init-db")
        # Every update of a row takes 10 ms, as on a busy server: a merge that
        # read the row before another desk's update of it was committed has
        # every chance to be caught.
        psql(database, """
            CREATE FUNCTION slow_update() RETURNS trigger LANGUAGE plpgsql AS
              $$ BEGIN PERFORM pg_sleep(0.01); RETURN NEW; END $$;
            CREATE TRIGGER slow_update BEFORE UPDATE ON bonustable
              FOR EACH ROW EXECUTE FUNCTION slow_update();""")

        # Each desk sells once for every key, in an order of its own, then
        # both desks close together, round after round, each close adding the
        # desk's totals once more: their merges meet on the same rows.
        rng = random.Random(52)
        expected = {}
        for desk in desks:
            lines = []
            for sub in rng.sample(subs, keys):
                volume, halves = random_sale(rng)
                lines.append(sale_line(sub, volume, halves))
                for _ in range(rounds):
                    add(expected, sub, sale_totals(volume, halves))
            self.assertEqual(desk.ok("run", write_script(desk, "sales.txt", lines)),
                             ["sale ok"] * keys)

        note(f"merging desks: 2 desks x {rounds} closes of {keys} shared keys")
        for r in range(rounds):
            results, overlapped = run_at_once([d.start("close-shift", shift) for d in desks])
            self.assertTrue(overlapped, f"round {r}: the desks did not close at the same time")
            for i, result in enumerate(results):
                self.assertEqual((result.code, result.err), (0, ""), f"round {r}, desk {i}")

        sums, counts = {}, collections.Counter()
        for row in bonus_rows(database, shift):
            self.assertIn(row.key, {row_key(shift, s) for s in subs}, row)
            add(sums, row.key[2], row.values[1:])
            counts[row.key[2]] += 1
        differences = {}
        for sub in subs:
            difference = tuple(w - g for w, g in zip(expected[sub], sums.get(sub, (0, 0, 0))))
            if any(difference):
                differences[sub] = difference
        note(f"merging desks: {sum(counts.values())} rows for {keys} keys;"
             f" {len(differences)} keys whose sum differs from the merged closes"
             f" (expected minus table, some: {dict(list(differences.items())[:3])})")
        self.assertEqual(sums, expected, "the merged rows lost or doubled an update")

    # --- the server goes down in the middle of the closes

    def test_server_lost_during_closes_then_exactly_once(self):
        # An immediate shutdown cuts every connection at once; a fast one
        # ends each session with an error first.
        for shutdown in ("kill", "stop"):
            with self.subTest(shutdown=shutdown):
                self.lose_server_during_closes(shutdown)

    def lose_server_during_closes(self, shutdown):
        desks_count, records, shift = 3, 1000, 9
        server = self.own_server()
        password = urllib.parse.urlsplit(server.uri).password
        database = fresh_database(self, server.uri)
        desks = [DeskStation(self, CONF, database, parent=MEMORY_DIR)
                 for _ in range(desks_count)]
        desks[0].ok("init-db")

        # Every desk sells one sale of each of the same keys; desk d sells
        # d + 1 litres each, so no two desks' rows are alike.
        rng = random.Random(93)
        desk_totals = []
        for d, desk in enumerate(desks):
            lines, totals = [], {}
            for r in range(records):
                sub = f"S{r:04d}"
                halves = rng.randint(0, 2 * (d + 1) - 1)
                lines.append(sale_line(sub, d + 1, halves))
                add(totals, sub, sale_totals(d + 1, halves))
            desk_totals.append(totals)
            script = write_script(desk, "sales.txt", lines)
            self.assertEqual(desk.ok("run", script), ["sale ok"] * records)

        rows = RowCounter(self, database)
        closes = [desk.start("close-shift", shift, "--final") for desk in desks]
        # The server goes down once a fifth of the rows are in.
        kill_at, posted = desks_count * records // 5, 0
        while posted < kill_at and any(c.running() for c in closes):
            posted = rows.count()
        rows.close()
        getattr(server, shutdown)()
        results = [c.wait() for c in closes]
        note(f"lost server ({shutdown}): down with {posted} rows in;"
             f" exit codes {[r.code for r in results]}; desk 0 said, in"
             f" {len(results[0].err)} characters: {results[0].err[:300]!r}...")

        failed = 0
        for i, (desk, result) in enumerate(zip(desks, results)):
            self.assertNotIn(password, result.out + result.err)
            if result.code == 0:
                # It finished before the server went down: all of it went in.
                self.assertEqual(desk.pending_or_live(), [], f"desk {i} reported success")
                continue
            failed += 1
            self.assertEqual(result.code, 1, f"desk {i}: {result}")
            self.assertRegex(result.err, r"^velnor-host: ", f"desk {i}")
            self.assertRegex(result.err, re.compile(r"connection|server", re.I), f"desk {i}")
        self.assertGreater(failed, 0, "every close finished before the server went down")

        # While the server is down a close fails and says so.
        down = desks[0].run("close-shift", shift, "--final")
        self.assertEqual(down.code, 1, down)
        self.assertRegex(down.err, re.compile(r"connect", re.I))
        self.assertNotIn(password, down.out + down.err)

        server.restart()
        undecided = {}
        for i, desk in enumerate(desks):
            again = desk.run("close-shift", shift, "--final")
            kept = self.kept_after_close(desk, again, f"desk {i} after the restart")
            # Only the post whose commit the kill cut off is in doubt: a desk
            # has one at a time. It went in (its row is among those checked
            # below), and the desk keeps the total rather than post it twice.
            self.assertLessEqual(len(kept), 1, f"desk {i}: {kept}")
            if kept:
                undecided[i] = kept
        note(f"lost server ({shutdown}): totals kept as undecided after the restart: {undecided}")
        self.assert_rows_are_desk_totals(bonus_rows(database), shift, desk_totals,
                                         "after the lost server and the closes again")

    def kept_after_close(self, desk, result, context):
        """A final close either succeeds and leaves no total in the registry,
        or fails (exit 1) naming each pending entry it keeps because the
        table holds a row alike that it cannot tell from its own; the names
        of those entries. No live record is left either way."""
        left = desk.pending_or_live()
        if result.code == 0:
            self.assertEqual((result.err, left), ("", []), f"{context}: {result}")
            return []
        self.assertEqual(result.code, 1, f"{context}: {result}")
        self.assertTrue(left, f"{context}: failed but kept nothing: {result}")
        for name in left:
            self.assertTrue(name.upper().startswith("BT_"), f"{context}: live record {name}")
            self.assertIn(name, result.err, f"{context}: kept without a word")
        self.assertIn("identical row", result.err, context)
        return left

    # Two desks that sold alike hold alike totals, so a row of one desk is
    # the same as a row of the other. When the server goes down while one
    # desk posts, that desk cannot take a row alike that the other posted
    # meanwhile for its own: each of its totals reaches the table, or stays
    # in its registry and is reported; none is dropped.
    def test_alike_totals_of_two_desks_survive_a_lost_server(self):
        """One desk's close loses the server while its totals are on their
        way (moved into pending values, waiting for the table that a session
        holds) and another desk holds totals alike to its own: each total is
        booked once, by its transfer identity, and none is left undecided."""
        records, shift = 500, 4
        server = self.own_server()
        database = fresh_database(self, server.uri)
        first, second = (DeskStation(self, CONF, database, parent=MEMORY_DIR) for _ in range(2))
        first.ok("init-db")
        subs = [f"T{r:04d}" for r in range(records)]
        lines = [sale_line(sub, 2, r % 4) for r, sub in enumerate(subs)]
        totals = {}
        for r, sub in enumerate(subs):
            add(totals, sub, sale_totals(2, r % 4))
        for desk in (first, second):
            self.assertEqual(desk.ok("run", write_script(desk, "sales.txt", lines)),
                             ["sale ok"] * records)

        holder = TableHolder(self, database)
        close = second.start("close-shift", shift, "--final")
        while close.running() and not any(n[:3].upper() == "BT_" for n in second.pending_or_live()):
            time.sleep(0.002)
        server.kill()
        holder.close()
        interrupted = close.wait()
        self.assertEqual(interrupted.code, 1, interrupted)
        server.restart()
        self.assertEqual(bonus_rows(database), [], "the close had committed before the server went down")

        # The other desk closes first, then the interrupted one again.
        for desk in (first, second):
            result = desk.run("close-shift", shift, "--final")
            self.assertEqual((result.code, result.err), (0, ""), result)
            self.assertEqual(desk.pending_or_live(), [])

        table = collections.Counter()
        for row in bonus_rows(database):
            sub = row.key[2]
            self.assertEqual((row.key, row.values), (row_key(shift, sub),
                                                     (BASE_PRICE,) + totals[sub]), row)
            table[sub] += 1
        self.assertEqual({sub: n for sub, n in table.items() if n != 2}, {}, "keys without two rows")
        self.assertEqual(sorted(table), subs)

    # --- no password in any output or in the log

    def password_role(self):
        """A role of the test's own on the suite's server, owning two fresh
        databases: one with the station tables, one bare. Its password needs
        percent-encoding in a URI; the password's random core is what no
        output may show, in any encoding. Returns a URI maker and the core."""
        server = suite_server_uri()
        host = urllib.parse.parse_qs(urllib.parse.urlsplit(server).query)["host"][0]
        core = "".join(random.SystemRandom().choice("abcdefghjkmnpqrstuvwxyz23456789")
                       for _ in range(20))
        password = f"p@ss/{core}%:"
        role = f"velnor_desk_{os.getpid()}"
        psql(server, f"CREATE ROLE {role} LOGIN PASSWORD '{password}'")
        self.addCleanup(psql, server, f"DROP ROLE IF EXISTS {role}")
        databases = {}
        for kind in ("tables", "bare"):
            uri = fresh_database(self, server)
            databases[kind] = urllib.parse.urlsplit(uri).path.lstrip("/")
            psql(server, f"ALTER DATABASE {databases[kind]} OWNER TO {role}")
        quoted = urllib.parse.quote(password, safe="")
        nowhere = tempfile.mkdtemp(prefix="velnor-nopg-", dir="/tmp")
        self.addCleanup(os.rmdir, nowhere)

        def uri(database="tables", secret=quoted, in_query=False, socket=host,
                scheme="postgresql"):
            name = databases.get(database, database)
            if in_query:
                return f"{scheme}://{role}@/{name}?host={socket}&password={secret}"
            return f"{scheme}://{role}:{secret}@/{name}?host={socket}"
        uri.quoted = quoted
        uri.nowhere = nowhere
        return uri, core

    # Commands that reach the station database from velnor-host and from the
    # module: the rule file below has no Version, so every Init imports the
    # contracts through the module's database alias; `config` without a
    # display writes the log, so the log file is there to be read.
    PASSWORD_COMMANDS = [
        ("init",),
        ("discount", 8, FUEL, 10, "--sub", "ООО Ромашка"),
        ("sale", 8, FUEL, 10, 10, 500, "--sub", "ООО Ромашка"),
        ("sale", 0, FUEL, 2, 2, 100, "--sub", "P1"),
        ("close-shift", 1),
        ("close-shift", 1, "--final"),
        ("config",),
    ]

    def password_leaks(self, location, secrets, with_init_db, module_loads=True):
        """Runs the commands on a desk whose station.conf names `location`;
        the (command, place) pairs whose output, log or file names showed a
        secret, and each command's exit status. The module writes a log
        unless no command loads it (`module_loads`)."""
        log_dir = tempfile.mkdtemp(prefix="velnor-log-")
        self.addCleanup(shutil.rmtree, log_dir, True)
        log = os.path.join(log_dir, "velnor-host.LOG")
        conf = CONF + "payment 8 Договорной\nsubtypes 8 ООО Ромашка\n"
        desk = DeskStation(self, conf, location, log=log)
        desk.write_windows_file("cnf.INI", "[DISCOUNT_MAIN]\r\nDscCount=0\r\n")
        commands = ([("init-db",)] if with_init_db else []) + self.PASSWORD_COMMANDS
        leaks, codes = [], {}
        for command in commands:
            result = desk.run(*command)
            codes[" ".join(map(str, command))] = result.code
            for place, text in (("stdout", result.out), ("stderr", result.err)):
                if any(secret in text for secret in secrets):
                    leaks.append((command, place, text))
        self.assertEqual(os.path.exists(log), module_loads, "the module's log")
        if module_loads:
            with open(log, encoding="cp1251", errors="replace") as f:
                if any(secret in f.read() for secret in secrets):
                    leaks.append(("all", "log", log))
        for folder, _, files in os.walk(desk.dir):
            for name in files:
                path = os.path.relpath(os.path.join(folder, name), desk.dir)
                if any(secret in path for secret in secrets):
                    leaks.append(("all", "file name", path))
        return leaks, codes

    def test_no_password_in_output_or_log(self):
        uri, core = self.password_role()
        wrong_core = core[::-1]
        # (case, URI, init-db first, whether the closes succeed)
        cases = [
            ("password in the user information", uri(), True, True),
            ("password as a query parameter", uri(in_query=True), False, True),
            ("wrong password", uri(secret=uri.quoted.replace(core, wrong_core)), True, False),
            ("no station tables", uri("bare"), False, False),
            ("unreachable server", uri(socket=uri.nowhere), True, False),
            # A "%" that is no percent-encoding: libpq cannot parse the URI.
            ("raw % in the user information", uri(secret=f"pa%zz{core}"), True, False),
            ("raw % in the password parameter", uri(secret=f"pa%zz{core}", in_query=True),
             True, False),
        ]
        for name, location, with_init_db, works in cases:
            with self.subTest(case=name):
                leaks, codes = self.password_leaks(location, (core, wrong_core), with_init_db)
                note(f"no password: {name}: exit codes {codes}")
                self.assertEqual(leaks, [])
                closes = [codes["close-shift 1"], codes["close-shift 1 --final"]]
                self.assertEqual(closes, [0, 0] if works else [1, 1], codes)
                if with_init_db:
                    self.assertEqual(codes["init-db"], 0 if works else 1, codes)

    # A misspelt URI is no file name: a location that starts like a scheme
    # but is no postgresql:// URI is refused as a wrong station.conf line
    # (exit 2); one without a scheme is a path, where no database is (exit 1).
    # None creates a file or shows the password.
    def test_no_password_in_output_of_a_misspelt_location(self):
        uri, core = self.password_role()
        proper = uri()
        cases = [
            ("misspelt scheme", uri(scheme="postgresq"), 2),
            ("no slashes", proper.replace("postgresql://", "postgresql:", 1), 2),
            ("one slash", proper.replace("postgresql://", "postgresql:/", 1), 2),
            ("no colon: a path", proper.replace("postgresql://", "postgresql//", 1), 1),
        ]
        for name, location, code in cases:
            with self.subTest(case=name):
                leaks, codes = self.password_leaks(location, (core,), True, module_loads=code == 1)
                note(f"misspelt location: {name}: exit codes {codes}")
                self.assertEqual([(command, place) for command, place, _ in leaks], [])
                self.assertEqual([codes["init-db"], codes["close-shift 1"], codes["close-shift 1 --final"]],
                                 [code] * 3, codes)

if __name__ == "__main__":
    main()
