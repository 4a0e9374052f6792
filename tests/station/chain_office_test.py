# SPDX-License-Identifier: MIT
"""The office of a chain of stations and its stations, each on a throwaway
PostgreSQL server of its own (as they are in a chain): velnor-host office
init-db and add-station link them by logical replication; the stations'
bonus rows reach the office, merging closes' updates included, rows of two
stations with the same row identities stay apart, a station server stopped
during a shift loses nothing at the office, and the links that cannot be
made are clear errors naming the station, with no password in any output.
A configuration published at the office reaches exactly the stations it
names, is staged by fetch-config and put in force only by a final close,
and the office sees per desk what is staged and what is in force."""
import os
import struct
import time
import unittest

from desk_fixture import DeskStation, PgServer, psql
from station_fixture import Rule, main, rule_file_text

CONF = "payment 0 Наличные\nfuel А-92 50\nfuel ДТ 60\nmerge-bonus true\n"
ROW = ("stationcode, id, smenanum, vidopl, gsm, porog, prodanol, bonusl, summa, transferid,"
       " to_char(closed AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.US')")
CATCH_UP_SECONDS = 60


def station_rows(uri):
    return psql(uri, f"SELECT {ROW} FROM bonustable ORDER BY id")


def office_rows(office, code):
    return psql(office, f"SELECT {ROW} FROM bonustable WHERE stationcode = '{code}' ORDER BY id")


class ChainOfficeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.office = PgServer(cls.addClassCleanup)

    def setUp(self):
        psql(self.office.uri, "DROP DATABASE IF EXISTS office WITH (FORCE)")

    def office_db(self):
        """A fresh office database on the office server, its tables made by
        velnor-host office init-db."""
        uri = self.office.uri.replace("/postgres?", "/office?")
        psql(self.office.uri, "CREATE DATABASE office")
        self.addCleanup(self.drop_office)
        return uri

    def drop_office(self):
        """Its subscriptions go first, without their slots (the stations'
        servers are gone by now), then the slots the stations held here."""
        office = self.office.uri.replace("/postgres?", "/office?")
        for name in psql(office, "SELECT subname FROM pg_subscription"):
            psql(office, f"ALTER SUBSCRIPTION {name} DISABLE;"
                         f" ALTER SUBSCRIPTION {name} SET (slot_name = NONE); DROP SUBSCRIPTION {name}")
        psql(self.office.uri, "SELECT pg_drop_replication_slot(slot_name) FROM pg_replication_slots")

    def station(self, code):
        """A chain station on a server of its own with one desk."""
        server = PgServer(self.addCleanup)
        desk = DeskStation(self, CONF, server.uri)
        desk.ok("init-db", "--station-code", code)
        return server, desk

    def office_cmd(self, desk, office, *args):
        return desk.run("office", *args, environ={"VELNOR_OFFICE": office})

    def station_state(self, desk, office):
        """The state office stations gives the one station, once it is no
        longer "streaming" (the office notices a lost station at once, but
        not before this returns)."""
        deadline = time.monotonic() + CATCH_UP_SECONDS
        while True:
            listed = self.office_cmd(desk, office, "stations")
            self.assertEqual(listed.code, 0, listed)
            state = listed.lines[1].split()[1]
            if state != "streaming" or time.monotonic() > deadline:
                return state
            time.sleep(0.2)

    def assert_caught_up(self, office, stations):
        """Waits until the office holds each station's rows exactly."""
        deadline = time.monotonic() + CATCH_UP_SECONDS
        while True:
            pairs = [(office_rows(office, code), station_rows(server.uri))
                     for code, server in stations.items()]
            if all(at == there for at, there in pairs) or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        for (code, _), (at, there) in zip(stations.items(), pairs):
            self.assertTrue(there, f"station {code} has no rows")
            self.assertEqual(at, there, f"station {code} at the office")

    def test_rows_reach_the_office_with_merges_and_stations_never_collide(self):
        office = self.office_db()
        (msk, msk_desk), (spb, spb_desk) = self.station("msk"), self.station("spb")
        self.assertIn("office tables created", "\n".join(msk_desk.ok("office", "init-db", office)))
        for code, server, desk in (("msk", msk, msk_desk), ("spb", spb, spb_desk)):
            result = self.office_cmd(desk, office, "add-station", code, server.uri)
            self.assertEqual((result.code, result.err), (0, ""), result)
        # The same shifts at both stations: their rows have the same ids.
        for desk in (msk_desk, spb_desk):
            desk.ok("sale", 0, "А-92", 10, 10, 500)
            desk.ok("close-shift", 1)
            desk.ok("sale", 0, "ДТ", 5, 5, 300)
            desk.ok("close-shift", 1)          # merges: the А-92 row is updated
            desk.ok("close-shift", 1, "--final")
        # The second close added to the first close's А-92 row; the rows of
        # both stations have the same ids.
        for server in (msk, spb):
            self.assertEqual(psql(server.uri, "SELECT id, gsm, prodanol FROM bonustable ORDER BY id")[:2],
                             ["1\tА-92\t20", "2\tДТ\t5"])
        self.assert_caught_up(office, {"msk": msk, "spb": spb})
        # The report counts the final closes' rows only: the closes before
        # them reported the same sales.
        csv, chart = os.path.join(msk_desk.dir, "report.csv"), os.path.join(msk_desk.dir, "report.png")
        report = self.office_cmd(msk_desk, office, "report", "--csv", csv, "--chart", chart)
        self.assertEqual((report.code, report.err), (0, ""), report)
        with open(chart, "rb") as f:
            png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", png[16:24]), (1000, 560))
        self.assertEqual([line.split() for line in report.lines], [
            ["station", "payment", "fuel", "rows", "litres", "bonus", "litres", "money"],
            ["msk", "0", "А-92", "1", "10.000", "0.000", "500.0000"],
            ["msk", "0", "ДТ", "1", "5.000", "0.000", "300.0000"],
            ["spb", "0", "А-92", "1", "10.000", "0.000", "500.0000"],
            ["spb", "0", "ДТ", "1", "5.000", "0.000", "300.0000"],
            ["total", "4", "30.000", "0.000", "1600.0000"]])
        with open(csv, encoding="utf-8", newline="") as f:
            self.assertEqual(f.read().split("\r\n"), [
                "station,payment,fuel,rows,litres,bonus litres,money",
                "msk,0,А-92,1,10.000,0.000,500.0000", "msk,0,ДТ,1,5.000,0.000,300.0000",
                "spb,0,А-92,1,10.000,0.000,500.0000", "spb,0,ДТ,1,5.000,0.000,300.0000",
                "total,,,4,30.000,0.000,1600.0000", ""])
        # (days, rows in the total line)
        today = psql(office, "SELECT current_date")[0]
        for days, rows in ((("--from", today, "--to", today), "4"), (("--to", "2000-01-01"), "0")):
            with self.subTest(days=days):
                dated = self.office_cmd(msk_desk, office, "report", *days)
                self.assertEqual(dated.lines[-1].split()[:2], ["total", rows], dated)
        listed = self.office_cmd(msk_desk, office, "stations")
        self.assertEqual(listed.code, 0, listed)
        self.assertEqual([line.split()[:2] for line in listed.lines[1:]],
                         [["msk", "streaming"], ["spb", "streaming"]])

    def test_a_station_server_stopped_during_a_shift_loses_nothing_at_the_office(self):
        office = self.office_db()
        server, desk = self.station("kzn")
        desk.ok("office", "init-db", office)
        self.assertEqual(self.office_cmd(desk, office, "add-station", "kzn", server.uri).code, 0)
        desk.ok("sale", 0, "А-92", 10, 10, 500)
        desk.ok("close-shift", 1, "--final")
        self.assert_caught_up(office, {"kzn": server})
        # Shift 2: the station's server goes down in the middle of it; the
        # desk sells on, its close fails and keeps its totals until the
        # server is back.
        desk.ok("sale", 0, "ДТ", 7, 7, 420)
        server.kill()
        desk.ok("sale", 0, "А-92", 3, 3, 150)
        down = desk.run("close-shift", 2, "--final")
        self.assertEqual(down.code, 1, down)
        self.assertEqual(self.station_state(desk, office), "waiting")
        server.restart()
        desk.ok("close-shift", 2, "--final")
        desk.ok("sale", 0, "ДТ", 1, 1, 60)
        desk.ok("close-shift", 3, "--final")
        self.assertEqual(sorted(psql(server.uri, "SELECT smenanum, gsm FROM bonustable")),
                         ["1\tА-92", "2\tА-92", "2\tДТ", "3\tДТ"])
        self.assert_caught_up(office, {"kzn": server})
        # The office's server down in turn: the station's slot keeps what
        # the office has not had yet.
        self.office.stop()
        desk.ok("sale", 0, "ДТ", 2, 2, 120)
        desk.ok("close-shift", 4, "--final")
        self.office.restart()
        self.assert_caught_up(office, {"kzn": server})

    def publish(self, desk, office, rules, *options):
        """Publishes a rule file of `rules`; the office's output line."""
        path = os.path.join(desk.dir, f"publish-{len(rules)}.ini")
        with open(path, "w", encoding="cp1251", newline="") as f:
            f.write(rules if isinstance(rules, str) else rule_file_text(rules))
        return self.office_cmd(desk, office, "publish-config", path, *options)

    def configs(self, desk, office, wanted):
        """office configs once it shows `wanted` (rows of station, desk,
        published, staged, in force), or as it is after the wait."""
        deadline = time.monotonic() + CATCH_UP_SECONDS
        while True:
            listed = self.office_cmd(desk, office, "configs")
            self.assertEqual(listed.code, 0, listed)
            rows = [line.split() for line in listed.lines[1:]]
            if rows == wanted or time.monotonic() > deadline:
                return rows
            time.sleep(0.2)

    def fetched(self, desk):
        """fetch-config once the station has what the office sent it."""
        deadline = time.monotonic() + CATCH_UP_SECONDS
        while True:
            line = "\n".join(desk.ok("fetch-config"))
            if "no configuration" not in line or time.monotonic() > deadline:
                return line
            time.sleep(0.2)

    def test_a_configuration_reaches_the_stations_it_names_and_is_in_force_after_a_final_close(self):
        office = self.office_db()
        (msk, first), (spb, spb_desk) = self.station("msk"), self.station("spb")
        second = DeskStation(self, CONF, msk.uri)  # a second desk of msk
        first.ok("office", "init-db", office)
        for code, server in (("msk", msk), ("spb", spb)):
            self.assertEqual(self.office_cmd(first, office, "add-station", code, server.uri).code, 0)
        self.assertEqual(first.ok("init"), ["0"])
        three = [Rule(0, [(0, 1, 0)], fuel=fuel) for fuel in ("А-92", "ДТ", "ВСЕ")]

        # What is no rule file is refused at the office and never sent.
        for name, text in (("no rule file", "hello\r\n"), ("a count past the limit",
                           "[DISCOUNT_MAIN]\r\nDscCount=99999999999\r\n")):
            with self.subTest(refused=name):
                result = self.publish(first, office, text)
                self.assertEqual(result.code, 2, result)
                self.assertIn("is not a rule file to publish", result.err)
        self.assertEqual(psql(office, "SELECT count(*) FROM stationconfig"), ["0"])

        published = self.publish(first, office, three, "--stations", "msk")
        self.assertEqual(published.code, 0, published)
        self.assertRegex(published.out, r"Configuration \d+ \(\w{12}\) published to msk\.")
        version = published.out.split()[1]
        self.assertIn(f"configuration {version} ", self.fetched(first))
        self.assertIn("staged", self.fetched(first))
        # spb was not named: nothing reaches it.
        time.sleep(1)
        self.assertEqual(spb_desk.ok("fetch-config"), ["Station spb: no configuration from the office yet."])
        self.assertEqual(psql(spb.uri, "SELECT count(*) FROM stationconfig"), ["0"])

        # Staged is not in force: a close that is not final leaves the rules.
        first.ok("close-shift", 1)
        self.assertEqual(first.ok("init"), ["0"])
        desk = os.path.basename(first.dir)  # a desk is named by its directory
        staged = [["msk", desk, version, version, "-"]]
        self.assertEqual(self.configs(first, office, staged), staged)
        first.ok("close-shift", 1, "--final")
        self.assertEqual(first.ok("init"), ["3"])
        self.assertEqual(second.ok("init"), ["0"])  # the other desk has not fetched it
        self.assertIn("is in force", "\n".join(first.ok("fetch-config")))
        wanted = [["msk", desk, version, version, version]]
        self.assertEqual(self.configs(first, office, wanted), wanted)

    def test_links_that_cannot_be_made_are_errors_naming_the_station(self):
        office = self.office_db()
        server, desk = self.station("ekb")
        desk.ok("office", "init-db", office)
        plain = PgServer(self.addCleanup)  # a database that is no chain station
        wrong_password = server.uri.replace(server.uri.split(":")[2].split("@")[0], "wrong")
        # (case, arguments, what the error says)
        cases = [
            ("a wrong password", ("ekb", wrong_password), "password authentication failed"),
            ("no server there", ("ekb", "postgresql://velnor:secret@/postgres?host=/tmp/velnor-none"),
             "No such file or directory"),
            ("no chain station", ("ekb", plain.uri), "it is no chain station"),
            ("another station", ("nsk", server.uri), "it is chain station ekb, not nsk"),
            ("a code that is none", ("Ekb-1", server.uri), "'Ekb-1' is no station code"),
            ("a location that is no URI", ("ekb", "/tmp/azs.db"), "is no PostgreSQL URI"),
        ]
        passwords = [u.split(":")[2].split("@")[0] for u in (server.uri, plain.uri, office)] + ["secret"]
        for name, args, said in cases:
            with self.subTest(case=name):
                result = self.office_cmd(desk, office, "add-station", *args)
                self.assertNotEqual(result.code, 0, result)
                self.assertIn(said, result.err)
                for password in passwords:
                    self.assertNotIn(password, result.out + result.err)
                self.assertEqual(psql(office, "SELECT count(*) FROM station"), ["0"])
                self.assertEqual(psql(office, "SELECT count(*) FROM pg_subscription"), ["0"])
        # Nothing was left half made: the station is linked at the first try.
        self.assertEqual(self.office_cmd(desk, office, "add-station", "ekb", server.uri).code, 0)
        again = self.office_cmd(desk, office, "add-station", "ekb", server.uri)
        self.assertEqual(again.code, 1, again)
        self.assertIn("The office has station ekb already", again.err)
        self.assertEqual(desk.run("office", "stations", environ={"VELNOR_OFFICE": None}).code, 2)


if __name__ == "__main__":
    main()
