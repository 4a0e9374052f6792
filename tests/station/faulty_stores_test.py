# SPDX-License-Identifier: MIT
"""A final close on stores that cannot serve it: the registry read-only,
locked by another process, not a database, truncated or a directory; the
station database write-locked; a bonus table the rows do not fit; a total
that is no finite number. Each close exits 1 and says why, writes no row it
cannot account for and loses no total: once the store is mended, the next
final close hands over every total exactly once."""

import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import BONUS_COLUMNS, Station, main, record_stem

CONF = "payment 0 Наличные\nfuel А-92 50\nfuel ДТ 60\n"
SALES = "sale 0 А-92 10 10 500\nsale 0 ДТ 20 20 1200\n"
# What the two sales leave: fuel -> (litres, money).
TOTALS = {"А-92": (10, 500), "ДТ": (20, 1200)}
NOBODY = 65534


class Held:
    """A write transaction held on an SQLite file by this process, as
    another program of the station would hold it."""

    def __init__(self, path):
        self.db = sqlite3.connect(path, isolation_level=None)
        self.db.execute("BEGIN IMMEDIATE")

    def release(self):
        self.db.execute("ROLLBACK")
        self.db.close()


class FaultyStoreTest(unittest.TestCase):
    def sold_station(self, **station_args):
        station = Station(self, CONF, **station_args)
        station.ok("run", "-", stdin=SALES)
        self.registry = os.path.join(station.dir, "registry.db")
        self.azs = os.path.join(station.dir, "azs.db")
        self.saved_registry = self.registry + ".saved"
        shutil.copyfile(self.registry, self.saved_registry)
        return station

    def restore_registry(self):
        if os.path.isdir(self.registry):
            os.rmdir(self.registry)
        shutil.copyfile(self.saved_registry, self.registry)

    def close_as_other_user(self, station):
        """A final close run by a user who may only read registry.db (root
        reads and writes whatever the permissions say)."""
        os.chmod(self.registry, 0o444)
        if os.geteuid() != 0:
            return station.run("close-shift", 3, "--final")
        for root, dirs, files in os.walk(station.dir):
            for name in dirs + files:
                os.chown(os.path.join(root, name), NOBODY, NOBODY)
        os.chown(station.dir, NOBODY, NOBODY)
        command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
        completed = subprocess.run(command + station.command("close-shift", 3, "--final"),
                                   capture_output=True, text=True, encoding="utf-8",
                                   env=station.env(), timeout=60)
        return completed

    def assert_all_once(self, station):
        rows = sorted((r["SmenaNum"], r["GSM"], r["ProdanoL"], r["Summa"])
                      for r in station.bonus_rows())
        self.assertEqual(rows, sorted((3, fuel, *totals) for fuel, totals in TOTALS.items()))
        self.assertEqual(station.registry_value_names(), [])

    # Each fault breaks a store of a sold station and returns what mends it.

    def set_dt_money(self, value):
        name = (record_stem(0, "ДТ", 0, "") + "C").encode("cp1251")
        with sqlite3.connect(self.registry) as db:
            db.execute("UPDATE registry_values SET data = ? WHERE name = ?",
                       (struct.pack("<d", value), name))
        db.close()

    def infinite_total(self):
        self.set_dt_money(float("inf"))
        return lambda: self.set_dt_money(1200.0)

    def truncated_registry(self):
        with open(self.registry, "rb") as f:
            data = f.read()
        with open(self.registry, "wb") as f:
            f.write(data[:len(data) // 2])
        return self.restore_registry

    def text_registry(self):
        with open(self.registry, "wb") as f:
            f.write(b"not a database\n" * 300)
        return self.restore_registry

    def directory_registry(self):
        os.remove(self.registry)
        os.mkdir(self.registry)
        return self.restore_registry

    def locked_registry(self):
        return Held(self.registry).release

    def locked_database(self):
        return Held(self.azs).release

    def not_null_column(self):
        columns = ", ".join(f"{c} {t}" for c, t in BONUS_COLUMNS.items())
        self.execute_azs(f"DROP TABLE BonusTable; CREATE TABLE BonusTable({columns},"
                         " Cashier TEXT NOT NULL);")
        return lambda: self.execute_azs("ALTER TABLE BonusTable DROP COLUMN Cashier;")

    def execute_azs(self, script):
        with sqlite3.connect(self.azs) as db:
            db.executescript(script)
        db.close()

    def test_faulty_stores(self):
        cases = [
            ("registry locked by another process", self.locked_registry, "database is locked"),
            ("registry not a database", self.text_registry, "file is not a database"),
            ("registry truncated", self.truncated_registry, "malformed"),
            ("registry a directory", self.directory_registry, "unable to open"),
            ("station database write-locked", self.locked_database, "database is locked"),
            ("bonus table with an extra NOT NULL column", self.not_null_column, "NOT NULL"),
            ("a total that is not finite", self.infinite_total, "not a finite number"),
        ]
        for name, fault, message in cases:
            with self.subTest(name):
                station = self.sold_station()
                mend = fault()
                try:
                    result = station.run("close-shift", 3, "--final")
                finally:
                    mend()
                self.assertEqual(result.code, 1, result)
                self.assertIn(message, result.err)
                # A row only for what was transferred; the rest comes next.
                self.assertLessEqual({r["GSM"] for r in station.bonus_rows()}, set(TOTALS))
                station.ok("close-shift", 3, "--final")
                self.assert_all_once(station)

    def test_read_only_registry(self):
        station = self.sold_station()
        result = self.close_as_other_user(station)
        self.assertEqual(result.returncode, 1, result)
        self.assertIn("readonly database", result.stderr)
        self.assertEqual(station.bonus_rows(), [])
        os.chmod(self.registry, 0o644)
        station.ok("close-shift", 3, "--final")
        self.assert_all_once(station)


if __name__ == "__main__":
    main()
