# SPDX-License-Identifier: MIT
"""upgrade-db brings a station database made by an older velnor-host up to
date (BonusTable's TransferId, unique where it is set) on SQLite and on
PostgreSQL: every row kept, a second run finds nothing to do, and a table
that is no station bonus table is refused with nothing changed. init-db on a
database that holds the station tables says what it found and points to
upgrade-db."""
import os
import sqlite3

from desk_fixture import DeskStation, fresh_database, psql
from station_fixture import Station, main
import unittest

CONF = "payment 0 Наличные\nfuel А-92 50\n"

# The station tables as velnor-host made them before transfer identities.
OLD_POSTGRES_TABLES = """
CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka DOUBLE PRECISION, VidOplat INTEGER);
CREATE TABLE vdContractor(Name TEXT, IsDelete BOOLEAN NOT NULL DEFAULT FALSE, VidOplat INTEGER);
CREATE TABLE BonusTable(
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  SmenaNum INTEGER, VidOpl INTEGER, SubVidOpl TEXT, GSM TEXT, Porog DOUBLE PRECISION,
  NameBonus TEXT, KA INTEGER, Price NUMERIC(19, 4), ProdanoL DOUBLE PRECISION,
  BonusL DOUBLE PRECISION, Summa NUMERIC(19, 4));
CREATE INDEX BonusTable_Key ON BonusTable(SmenaNum, VidOpl, GSM);
"""

ROWS = "INSERT INTO BonusTable(SmenaNum, VidOpl, GSM, ProdanoL, Summa) VALUES (1, 0, 'А-92', 10, 500), (2, 0, 'ДТ', 5, 300)"
OLD_COLUMNS = "SmenaNum, VidOpl, GSM, ProdanoL, Summa"


class SqliteDatabase:
    """An old station database of one desk: azs.db as the fixture makes it."""

    def __init__(self, test, bonus_table=None):
        self.station = Station(test, CONF)
        self.file = os.path.join(self.station.dir, "azs.db")
        if bonus_table is not None:
            self.execute("DROP TABLE BonusTable" + (";" + bonus_table if bonus_table else ""))

    def execute(self, sql):
        with sqlite3.connect(self.file) as db:
            db.executescript(sql)
        db.close()

    def rows(self, sql):
        with sqlite3.connect(self.file) as db:
            rows = [tuple(str(value) for value in row) for row in db.execute(sql)]
        db.close()
        return rows

    def schema(self):
        return self.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name")


class PostgresDatabase:
    """An old station database on the suite's server, shared by desks."""

    def __init__(self, test, bonus_table=None):
        self.uri = fresh_database(test)
        tables = OLD_POSTGRES_TABLES
        if bonus_table is not None:
            tables = tables[:tables.index("CREATE TABLE BonusTable")] + bonus_table
        psql(self.uri, tables)
        self.station = DeskStation(test, CONF, self.uri)

    def execute(self, sql):
        psql(self.uri, sql)

    def rows(self, sql):
        return [tuple(line.split("\t")) for line in psql(self.uri, sql)]

    def schema(self):
        return self.rows("SELECT table_name, column_name, data_type FROM information_schema.columns"
                         " WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position")


BACKENDS = (("SQLite", SqliteDatabase), ("PostgreSQL", PostgresDatabase))


class DatabaseUpgradeTest(unittest.TestCase):
    def test_upgrade_keeps_every_row_and_a_second_run_finds_nothing_to_do(self):
        for backend, make in BACKENDS:
            with self.subTest(backend=backend):
                db = make(self)
                db.execute(ROWS)
                before = db.rows(f"SELECT {OLD_COLUMNS} FROM BonusTable ORDER BY SmenaNum")
                first = db.station.run("upgrade-db")
                self.assertEqual(first.code, 0, first.err)
                self.assertIn("BonusTable has the column TransferId now", first.out)
                self.assertEqual(db.rows(f"SELECT {OLD_COLUMNS} FROM BonusTable ORDER BY SmenaNum"), before)
                self.assertEqual(db.rows("SELECT count(*) FROM BonusTable WHERE TransferId IS NULL"), [("2",)])
                # Unique where it is set: rows without one stay free.
                db.execute("INSERT INTO BonusTable(SmenaNum, TransferId) VALUES (3, NULL), (3, NULL),"
                           " (3, '0123456789abcdef0123456789abcdef')")
                with self.assertRaises((sqlite3.IntegrityError, RuntimeError)):
                    db.execute("INSERT INTO BonusTable(SmenaNum, TransferId)"
                               " VALUES (4, '0123456789abcdef0123456789abcdef')")
                schema = db.schema()
                second = db.station.run("upgrade-db")
                self.assertEqual(second.code, 0, second.err)
                self.assertIn("up to date", second.out)
                self.assertEqual(db.schema(), schema)
                self.assertEqual(db.rows("SELECT count(*) FROM BonusTable"), [("5",)])

    def test_a_table_that_is_no_station_bonus_table_is_refused_and_left_as_it_is(self):
        cases = [
            ("no bonus table", "", 2, "there is no table BonusTable"),
            ("a table of other columns", "CREATE TABLE BonusTable(SmenaNum INTEGER, Note TEXT);", 2,
             "BonusTable is no station bonus table"),
        ]
        for backend, make in BACKENDS:
            for name, table, code, message in cases:
                with self.subTest(backend=backend, case=name):
                    db = make(self, table)
                    schema = db.schema()
                    result = db.station.run("upgrade-db")
                    self.assertEqual(result.code, code, result.err)
                    self.assertIn(message, result.err)
                    self.assertEqual(db.schema(), schema)

    def test_init_db_on_a_database_with_the_station_tables_names_them_and_points_to_upgrade_db(self):
        for backend, make in BACKENDS:
            with self.subTest(backend=backend):
                db = make(self)
                db.execute(ROWS)
                schema = db.schema()
                result = db.station.run("init-db")
                self.assertEqual(result.code, 1, result.err)
                self.assertIn("holds OrgDog, vdContractor, BonusTable already", result.err)
                self.assertIn("upgrade-db", result.err)
                self.assertEqual(db.schema(), schema)
                self.assertEqual(db.rows("SELECT count(*) FROM BonusTable"), [("2",)])


if __name__ == "__main__":
    main()
