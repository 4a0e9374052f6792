# SPDX-License-Identifier: MIT
"""The desk role on a shared station database (PostgreSQL): a desk's
connection reads the contracts and reads, adds and changes bonus rows, and
cannot delete a row, empty, drop, change or create a table. init-db gives the
role those rights with the tables; upgrade-db gives them on tables made
before (the administrator's, without grants), taking back any other right,
and again changes nothing. A role that is missing, or would keep more than a
desk's rights, is refused with nothing changed; its name reaches SQL only
quoted. On SQLite there are no roles: the option is taken and said not to
apply."""
import os
import unittest
import urllib.parse

from desk_fixture import SOURCE, DeskStation, bonus_rows, fresh_database, psql, suite_server_uri
from station_fixture import Station, main

CONF = "payment 0 Наличные\nfuel А-92 50\n"
SCHEMA = os.path.join(SOURCE, "station", "schema", "postgres.sql")
RIGHTS_LINE = 'Desk role "velnor_desk": reads the contracts; reads, adds and changes bonus rows'

# What a desk does, each statement on a connection of its own.
ALLOWED = [
    ("read the contracts", "SELECT count(*) FROM OrgDog"),
    ("read the contractors", "SELECT count(*) FROM vdContractor"),
    ("add a bonus row", "INSERT INTO BonusTable(SmenaNum, VidOpl, GSM, ProdanoL)"
                        " VALUES (7, 0, 'А-92', 10) RETURNING id"),
    ("change a bonus row", "UPDATE BonusTable SET ProdanoL = ProdanoL + 1 WHERE SmenaNum = 7"),
    ("lock a bonus row", "SELECT id FROM BonusTable WHERE SmenaNum = 7 FOR UPDATE"),
    ("take a transaction's advisory lock", "SELECT pg_advisory_xact_lock(7)"),
]

# What a desk must not do, and what the server says to it.
REFUSED = [
    ("delete a bonus row", "DELETE FROM BonusTable WHERE SmenaNum = 7",
     "permission denied for table bonustable"),
    ("empty the bonus table", "TRUNCATE BonusTable", "permission denied for table bonustable"),
    ("drop the bonus table", "DROP TABLE BonusTable", "must be owner of table bonustable"),
    ("add a column", "ALTER TABLE BonusTable ADD COLUMN Note TEXT",
     "must be owner of table bonustable"),
    ("create a table", "CREATE TABLE Desk(Note TEXT)", "permission denied for schema public"),
    ("add a contract", "INSERT INTO OrgDog(Name) VALUES ('x')", "permission denied for table orgdog"),
    ("change a contractor", "UPDATE vdContractor SET IsDelete = TRUE",
     "permission denied for table vdcontractor"),
    ("delete a contract", "DELETE FROM OrgDog", "permission denied for table orgdog"),
]


def make_tables(uri, then=""):
    """The station tables as the administrator's, without grants (as init-db
    made them before desks had a role of their own); `then` runs after."""
    with open(SCHEMA, encoding="utf-8") as f:
        psql(uri, f.read() + then)


def identifier(name):
    """`name` as a quoted identifier in the test's own SQL."""
    return '"' + name.replace('"', '""') + '"'


def snapshot(uri):
    """The tables of the database with their rights, columns and number of
    rows, and the rights on its schema, as the administrator sees them."""
    tables = psql(uri, """
        SELECT c.relname, coalesce(c.relacl::text, ''),
               (SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute
                WHERE attrelid = c.oid AND attnum > 0 AND NOT attisdropped)
        FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'
        ORDER BY c.relname""")
    rows = [psql(uri, f"SELECT count(*) FROM {line.split(chr(9))[0]}") for line in tables]
    return tables, rows, psql(uri, "SELECT nspacl::text FROM pg_namespace WHERE nspname = 'public'")


class DeskRoleTest(unittest.TestCase):
    def assert_desk_rights(self, database):
        """The desk role's connection does what a desk does and nothing more;
        the refused statements change nothing."""
        for name, sql in ALLOWED:
            with self.subTest(allowed=name):
                psql(database.desk, sql)
        before = snapshot(database)
        for name, sql, message in REFUSED:
            with self.subTest(refused=name):
                with self.assertRaises(RuntimeError) as refused:
                    psql(database.desk, sql)
                self.assertIn(message, str(refused.exception))
        self.assertEqual(snapshot(database), before)

    def test_init_db_gives_the_desk_role_a_desks_rights(self):
        database = fresh_database(self)
        desk = DeskStation(self, CONF, database)
        self.assertIn(RIGHTS_LINE, "\n".join(desk.ok("init-db", "--demo")))
        self.assert_desk_rights(database)

    def test_upgrade_db_gives_them_on_tables_made_before_and_again_changes_nothing(self):
        database = fresh_database(self)
        # A right too many given to the desk role by hand, and a schema that
        # lets everyone create (as PostgreSQL before 15 made it).
        make_tables(database, "; GRANT DELETE, TRUNCATE ON BonusTable TO velnor_desk;"
                              " GRANT CREATE ON SCHEMA public TO PUBLIC")
        with self.assertRaisesRegex(RuntimeError, "permission denied for table orgdog"):
            psql(database.desk, "SELECT count(*) FROM OrgDog")
        desk = DeskStation(self, CONF, database)
        for run in ("first", "second"):
            with self.subTest(run=run):
                result = desk.run("upgrade-db")
                self.assertEqual((result.code, result.err), (0, ""), result)
                self.assertIn(RIGHTS_LINE, result.out)
                self.assert_desk_rights(database)
        # The desk itself sells and closes its shift under the role.
        desk.ok("sale", 0, "А-92", 10, 10, 500)
        desk.ok("close-shift", 1, "--final")
        self.assertEqual(len(bonus_rows(database, 1)), 1)

    def test_a_role_that_is_missing_or_more_than_a_desk_is_refused_with_nothing_changed(self):
        server = suite_server_uri()
        admin = urllib.parse.urlsplit(server).username
        prefix = f"velnor_t{os.getpid()}"
        super_role, member_role = f"{prefix}_super", f"{prefix}_member"
        quoted_name = f'{prefix} "a"; DROP TABLE OrgDog; --'
        # Made before the databases, so dropped after them.
        for name, options in ((super_role, "SUPERUSER"), (member_role, f"IN ROLE {admin}"),
                              (quoted_name, "")):
            psql(server, f"CREATE ROLE {identifier(name)} {options}")
            self.addCleanup(psql, server, f"DROP ROLE IF EXISTS {identifier(name)}")
        # (case, role, message); each exits 2
        cases = [
            ("no such role", f"{prefix}_nobody", f'there is no role "{prefix}_nobody"'),
            ("an empty name", "", "--desk-role needs a role name"),
            ("a superuser", super_role,
             f'the role "{super_role}" would keep more than a desk\'s rights on OrgDog, vdContractor,'
             " BonusTable, the schema public"),
            ("the administrator", admin, f'the role "{admin}" would keep more than a desk\'s rights'),
            ("a member of the administrator", member_role,
             f'the role "{member_role}" would keep more than a desk\'s rights'),
        ]
        for command, old_tables in (("init-db", False), ("upgrade-db", True)):
            for name, role, message in cases:
                with self.subTest(command=command, case=name):
                    database = fresh_database(self, server)
                    if old_tables:
                        make_tables(database, "; ALTER TABLE BonusTable DROP TransferId")
                    before = snapshot(database)
                    result = DeskStation(self, CONF, database).run(command, "--desk-role", role)
                    self.assertEqual(result.code, 2, result)
                    self.assertIn(message, result.err)
                    self.assertEqual(snapshot(database), before)
            with self.subTest(command=command, case="a name that needs quoting"):
                database = fresh_database(self, server)
                if old_tables:
                    make_tables(database)
                desk = DeskStation(self, CONF, database)
                self.assertEqual(desk.run(command, "--desk-role", quoted_name).code, 0)
                literal = quoted_name.replace("'", "''")
                self.assertEqual(psql(database, f"""
                    SELECT has_table_privilege('{literal}', 'orgdog', 'SELECT'),
                           has_table_privilege('{literal}', 'bonustable', 'INSERT'),
                           has_table_privilege('{literal}', 'bonustable', 'DELETE'),
                           to_regclass('orgdog') IS NOT NULL"""), ["t\tt\tf\tt"])

    def test_on_sqlite_the_option_is_taken_and_said_not_to_apply(self):
        # (command, options, whether the output says so)
        cases = [
            ("init-db", (), False),
            ("init-db", ("--desk-role", "velnor_desk"), True),
            ("upgrade-db", (), False),
            ("upgrade-db", ("--desk-role", "velnor_desk"), True),
        ]
        for command, options, said in cases:
            with self.subTest(command=command, options=options):
                station = Station(self, CONF)
                if command == "init-db":
                    os.remove(os.path.join(station.dir, "azs.db"))
                out = "\n".join(station.ok(command, *options))
                self.assertEqual('--desk-role "velnor_desk" does not apply: a SQLite file has no roles'
                                 in out, said, out)
                self.assertNotIn("Desk role", out)


if __name__ == "__main__":
    main()
