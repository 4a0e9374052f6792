# SPDX-License-Identifier: MIT
"""A station database joining a chain of stations (PostgreSQL): init-db and
upgrade-db with --station-code set the station's code once; every bonus row
carries it, the rows made before included, without the desks naming it, and
a row naming another station is refused; the bonus table is published with
the key the office finds its rows by. A second code, a malformed code and a
SQLite station are refused with nothing changed."""
import os
import unittest

from desk_fixture import DeskStation, fresh_database, psql
from desk_role_test import make_tables, snapshot
from station_fixture import Station, main

CONF = "payment 0 Наличные\nfuel А-92 50\n"


def publication(uri):
    """What the station publishes, and the table's replica identity: the
    operations, the tables, the identity kind and its index's columns."""
    return psql(uri, """
        SELECT p.pubinsert, p.pubupdate, p.pubdelete, p.pubtruncate,
               (SELECT string_agg(tablename, ',') FROM pg_publication_tables t
                WHERE t.pubname = p.pubname),
               c.relreplident,
               (SELECT string_agg(a.attname, ',' ORDER BY k.n)
                FROM pg_index i, unnest(i.indkey) WITH ORDINALITY k(attnum, n), pg_attribute a
                WHERE i.indrelid = c.oid AND i.indisreplident
                  AND a.attrelid = c.oid AND a.attnum = k.attnum)
        FROM pg_publication p, pg_class c
        WHERE p.pubname = 'velnor_station_totals' AND c.oid = 'bonustable'::regclass""")


PUBLISHED = ["t\tt\tf\tf\tbonustable,deskconfig\ti\tstationcode,id"]


class ChainStationTest(unittest.TestCase):
    def test_init_db_makes_a_station_whose_desks_rows_carry_its_code(self):
        database = fresh_database(self)
        desk = DeskStation(self, CONF, database)
        out = "\n".join(desk.ok("init-db", "--station-code", "msk_01"))
        self.assertIn("Chain station msk_01:", out)
        self.assertEqual(publication(database), PUBLISHED)
        # The desk inserts as it always has, as the desk role.
        desk.ok("sale", 0, "А-92", 10, 10, 500)
        desk.ok("close-shift", 1, "--final")
        self.assertEqual(psql(database, "SELECT stationcode, smenanum FROM bonustable"),
                         ["msk_01\t1"])
        with self.assertRaisesRegex(RuntimeError, "bonustable_stationcode"):
            psql(database.desk, "INSERT INTO BonusTable(SmenaNum, StationCode) VALUES (2, 'spb')")
        with self.assertRaisesRegex(RuntimeError, "bonustable_stationcode"):
            psql(database.desk, "UPDATE BonusTable SET StationCode = 'spb'")

    def test_upgrade_db_gives_the_code_to_the_rows_there_and_sets_it_once(self):
        database = fresh_database(self)
        make_tables(database, "; INSERT INTO BonusTable(SmenaNum, GSM) VALUES (4, 'А-92'), (5, 'ДТ')")
        desk = DeskStation(self, CONF, database)
        self.assertIn("Chain station spb_2:", "\n".join(desk.ok("upgrade-db", "--station-code", "spb_2")))
        self.assertEqual(psql(database, "SELECT stationcode, smenanum FROM bonustable ORDER BY id"),
                         ["spb_2\t4", "spb_2\t5"])
        self.assertEqual(publication(database), PUBLISHED)
        before = snapshot(database)
        # (options, exit status, what it says)
        cases = [
            (("--station-code", "spb_2"), 0, "Chain station spb_2 already."),
            ((), 0, "up to date"),
            (("--station-code", "msk_01"), 2,
             "it is chain station spb_2; a station's code is set once (not msk_01). Nothing changed"),
        ]
        for options, code, said in cases:
            with self.subTest(options=options):
                result = desk.run("upgrade-db", *options)
                self.assertEqual(result.code, code, result)
                self.assertIn(said, result.out + result.err)
                self.assertEqual(snapshot(database), before)

    def test_codes_that_are_none_are_refused_before_anything_is_made(self):
        database = fresh_database(self)
        desk = DeskStation(self, CONF, database)
        for code in ("", "Msk", "msk-01", "msk 01", "a" * 33, "msk';DROP TABLE OrgDog;--", "мск"):
            with self.subTest(code=code):
                result = desk.run("init-db", "--station-code", code)
                self.assertEqual(result.code, 2, result)
                self.assertIn(f"--station-code: '{code}' is no station code"
                              " (a station code is 1 to 32 of a-z, 0-9 and _)", result.err)
                self.assertEqual(psql(database, "SELECT count(*) FROM pg_class WHERE relname = 'orgdog'"),
                                 ["0"])
        self.assertIn("Chain station " + "a" * 32, "\n".join(desk.ok("init-db", "--station-code", "a" * 32)))

    def test_a_sqlite_station_is_told_it_cannot_join_a_chain(self):
        for command in ("init-db", "upgrade-db"):
            with self.subTest(command=command):
                station = Station(self, CONF)
                azs = os.path.join(station.dir, "azs.db")
                if command == "init-db":
                    os.remove(azs)
                before = os.path.exists(azs) and open(azs, "rb").read()
                result = station.run(command, "--station-code", "msk_01")
                self.assertEqual(result.code, 2, result)
                self.assertIn("a SQLite file cannot join a chain of stations; a chained station keeps"
                              " its database on PostgreSQL", result.err)
                self.assertEqual(os.path.exists(azs) and open(azs, "rb").read(), before)


if __name__ == "__main__":
    main()
