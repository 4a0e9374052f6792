# SPDX-License-Identifier: MIT
"""The operator's view of pending totals: velnor-host pending lists the
totals of a final close still on their way to the bonus table, `pending
settle` settles them without closing a shift, and `pending keep` / `pending
drop` decide a total that a table without transfer identities cannot.

A total is left pending by a post the table refuses: a trigger on BonusTable
refuses inserts while the table `refuse_posts` holds a row. With another
desk's identical row already in a table without TransferId, the refused
total is undecided: its row may be that one.
"""

import os
import sqlite3
import sys
import unittest
import unittest.mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import BONUS_COLUMNS, TRANSFER_ID, Station, main

CONF = "payment 0 Наличные\nfuel А-92 50\n"
SHIFT = 3
SALE = "sale 0 А-92 10 10 500\n"


class PendingTest(unittest.TestCase):

    def station(self, identities):
        columns = list(BONUS_COLUMNS) + ([TRANSFER_ID] if identities else [])
        station = Station(self, CONF, bonus_columns=columns)
        self.sql(station, "CREATE TABLE refuse_posts(x INTEGER)",
                 "CREATE TRIGGER refuse BEFORE INSERT ON BonusTable"
                 " WHEN EXISTS (SELECT 1 FROM refuse_posts)"
                 " BEGIN SELECT RAISE(ABORT, 'posts refused'); END")
        station.ok("run", "-", stdin=SALE)
        return station

    @staticmethod
    def sql(station, *statements):
        db = sqlite3.connect(os.path.join(station.dir, "azs.db"))
        try:
            for statement in statements:
                db.execute(statement)
            db.commit()
        finally:
            db.close()

    def refuse_posts(self, station, refuse):
        self.sql(station, "INSERT INTO refuse_posts VALUES (1)" if refuse else "DELETE FROM refuse_posts")

    def another_desks_row(self, station):
        """A row identical to the one the station's sale gives."""
        self.sql(station, "INSERT INTO BonusTable(SmenaNum, VidOpl, SubVidOpl, GSM, Porog, NameBonus, KA,"
                          " Price, ProdanoL, BonusL, Summa)"
                          f" VALUES ({SHIFT}, 0, '', 'А-92', 0, '', 0, 50, 10, 0, 500)")

    def pending(self, station):
        """The pending lines: name first, then litres, discount litres, money."""
        return station.ok("pending")

    def leave_pending(self, station):
        """A final close whose post is refused: it fails and leaves one total
        pending; its name."""
        self.refuse_posts(station, True)
        failed = station.run("close-shift", SHIFT, "--final")
        self.assertEqual(failed.code, 1, failed)
        self.assertIn("posts refused", failed.err)
        self.refuse_posts(station, False)
        lines = self.pending(station)
        self.assertEqual(len(lines), 1, lines)
        return lines[0].split(" ")[0]

    def undecided(self):
        """A station without identities holding another desk's identical row
        and the undecided total beside it; the total's name."""
        station = self.station(identities=False)
        self.another_desks_row(station)
        name = self.leave_pending(station)
        again = station.run("close-shift", SHIFT, "--final")
        self.assertEqual(again.code, 1, again)
        self.assertIn(name, again.err)
        self.assertEqual(len(station.bonus_rows(SHIFT)), 1)
        return station, name

    def test_listing_shows_each_pending_total_and_how_far_it_got(self):
        for identities in (False, True):
            with self.subTest(identities=identities):
                station = self.station(identities)
                name = self.leave_pending(station)
                self.assertTrue(name.startswith("BT_"), name)
                line = self.pending(station)[0]
                fields = line.split(" ")
                self.assertEqual(fields[1:4], ["10", "0", "500"], line)
                self.assertIn(f"shift {SHIFT}, post failed, transfer ", line)
                transfer = line.rsplit("transfer ", 1)[1]
                if identities:
                    self.assertRegex(transfer, "^[0-9a-f]{32}$")
                else:
                    self.assertEqual(transfer, "-")
                # totals lists them after the live totals (none are left).
                self.assertEqual(station.ok("totals"), [line])

    def test_settle_posts_once_and_reports_what_is_left(self):
        # identities, another desk's identical row, exit of settle, rows after
        cases = [
            (True, True, 0, 2),    # the identity tells the rows apart
            (True, False, 0, 1),
            (False, False, 0, 1),  # no identical row: posting it proves nothing wrong
            (False, True, 1, 1),   # undecided: left for the operator
        ]
        for identities, identical, code, rows in cases:
            with self.subTest(identities=identities, identical=identical):
                station = self.station(identities)
                if identical:
                    self.another_desks_row(station)
                name = self.leave_pending(station)
                settled = station.run("pending", "settle")
                self.assertEqual(settled.code, code, settled)
                self.assertEqual(len(station.bonus_rows(SHIFT)), rows)
                if code == 0:
                    self.assertEqual(settled.lines, ["no pending totals left"])
                    self.assertEqual(self.pending(station), [])
                    self.assertEqual(station.run("pending", "settle").code, 0)
                else:
                    self.assertIn("1 pending total is left", settled.err)
                    self.assertIn(name, settled.out)
                    self.assertIn("pending keep or drop", settled.out)
                    self.assertEqual(len(self.pending(station)), 1)

    def test_the_operator_decides_an_undecided_total(self):
        # decision, rows of the shift after it
        for decision, rows in (("keep", 2), ("drop", 1)):
            with self.subTest(decision=decision):
                station, name = self.undecided()
                log = os.path.join(station.dir, "decisions.LOG")
                with unittest.mock.patch.dict(os.environ, {"VELNOR_LOG": log}):
                    decided = station.run("pending", decision, name)
                self.assertEqual(decided.code, 0, decided)
                with open(log, encoding="cp1251") as f:
                    logged = f.read()
                self.assertIn(f"pending {decision} {name}: shift {SHIFT}, litres 10, discount litres 0,"
                              " money 500", logged)
                self.assertEqual(len(station.bonus_rows(SHIFT)), rows)
                self.assertEqual(self.pending(station), [])
                # Decided once: the next close has nothing to settle.
                station.ok("close-shift", SHIFT + 1, "--final")
                self.assertEqual(len(station.bonus_rows(SHIFT)), rows)

    def test_a_wrong_name_changes_nothing(self):
        station, name = self.undecided()
        identified = self.station(identities=True)
        identified_name = self.leave_pending(identified)
        cases = [
            (station, "keep", name + "X", "there is no pending total"),
            (station, "drop", "BS_0_А-92_0__False_", "there is no pending total"),
            (identified, "drop", identified_name, "transfer identity"),
            (identified, "keep", identified_name, "transfer identity"),
        ]
        for where, decision, wrong, message in cases:
            with self.subTest(decision=decision, name=wrong):
                before = self.pending(where)
                refused = where.run("pending", decision, wrong)
                self.assertEqual(refused.code, 2, refused)
                self.assertIn(message, refused.err)
                self.assertEqual(self.pending(where), before)
        for args in (("pending", "keep"), ("pending", "settle", name), ("pending", "forget", name)):
            with self.subTest(args=args):
                self.assertEqual(station.run(*args).code, 2)
        self.assertEqual(len(station.bonus_rows(SHIFT)), 1)


if __name__ == "__main__":
    main()
