# SPDX-License-Identifier: MIT
"""A whole shift through velnor-host: sales of several payment kinds and
sub-types, the sale totals in the registry, and the bonus table that the end
of the shift fills."""

import os
import sqlite3
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import (BONUS_COLUMNS, LITRE, MONEY, PERCENT, Rule, Station, main,
                             parse_totals, record_stem)

# Positions in the payment list: 0 cash (kind 0), 1 payment terminal (kind 1,
# the host's own prices), 2 goods cards (kind 0), 3 statement (kind 3, with
# sub-types), 4 measuring can (kind 2), 5 contract (kind 3).
CONF = """\
# the shift test station
payment 0 Наличные
payment 1 Платеж. терминал
payment 2 Товарные карты
payment 4 Ведомость +
payment 5 Мерник
payment 8 Договорной

fuel А-92 50 1=48.5
fuel А-95 55
ka 1 true
subtypes 4 Альфа; Бета
"""
BASE = {"А-92": 50.0, "А-95": 55.0}  # HostPrice(fuel, 0), the Price of a bonus row

RULES = [
    # cash, А-92: 2 % from 0 litres, 5 % from 20
    Rule(0, [(0, 2, PERCENT), (20, 5, PERCENT)], fuel="А-92"),
    # goods cards, any fuel: 1.50 off the litre
    Rule(2, [(0, 1.5, MONEY)]),
    # statement, sub-type Альфа, any fuel: 3 %
    Rule(3, [(0, 3, PERCENT)], sub="Альфа"),
    # statement, any sub-type, А-95: 1 bonus litre from 10 litres
    Rule(3, [(10, 1, LITRE)], fuel="А-95"),
]

# Queries before the sales, with what the rules give: (line, expected value).
QUERIES = [
    ("discount 0 А-92 25", 5),                      # row 20 of rule 0
    ("price 0 А-92 25", 47.5),                      # 50 x (1 - 5/100)
    ("price 2 А-95 20", 53.5),                      # 55 - 1.50
    # 950.0049 (the amount nudged by 0.0049) buys 20.0001 litres at 47.50,
    # which reaches the row of 20 litres; at 49.00 it would buy only 19.39
    ("litres 0 А-92 950", 950.0049 / 47.5),
    ("bonus 4 А-95 11 --sub Бета", 1),              # the litre row of rule 3
    ("discount 1 А-92 10", 3),                      # kind 1: (1 - 48.5/50) x 100
    ("discount 5 А-92 10", 0),                      # kind 2
]

# The sales, in the order they are made.
SALES = [
    "sale 0 А-92 10 10 490",
    "sale 0 А-92 25 25 1187.5",
    "sale 0 А-92 19.5 20 926.25",
    "sale 0 А-95 10 10 550",
    "sale 2 А-95 20 20 1070",
    "sale 2 А-92 10 10 485 --ka 1",
    "sale 4 А-92 10 10 485 --sub Альфа",
    "sale 4 А-95 20 20 1067 --sub Альфа",
    "sale 4 А-95 12 11 605 --sub Бета",
    "sale 1 А-92 10 10 485",
    "sale 1 А-92 20 20 970",
    "sale 5 А-92 10 10 500",
    'sale 8 А-92 10 10 500 --sub "ООО Ромашка"',
]

# The sale total records, worked out by hand from the rules:
# (code, fuel, level, description, KA, sub-type): (litres, discount litres, money).
# The description is that of the last row whose level the Volume reaches (or,
# for a percentage, whose discounted share of the Quantity it reaches); kind 1
# describes 1 - (Amount / Volume) / base price. Discount litres are
# (base x Volume - Amount) / base, 0 when the base price was paid.
EXPECTED = {
    # 10 x 50 = 500 paid 490: (500 - 490) / 50 = 0.2
    (0, "А-92", 0, "2.0%", False, None): (10, 0.2, 490),
    # 25 litres reach level 20: (1250 - 1187.5) / 50 = 1.25; 19.5 litres do not,
    # but 19.5 >= 0.95 x 20: (975 - 926.25) / 50 = 0.975
    (0, "А-92", 20, "5.0%", False, None): (25 + 19.5, 1.25 + 0.975, 1187.5 + 926.25),
    # no cash rule for А-95, base price paid: no description, level 0
    (0, "А-95", 0, "", False, None): (10, 0, 550),
    # 1.50 off 55: (1100 - 1070) / 55
    (2, "А-95", 0, "1.50р", False, None): (20, 30 / 55, 1070),
    # host answers KA for argument 1: a record of its own
    (2, "А-92", 0, "1.50р", True, None): (10, 0.3, 485),
    (4, "А-92", 0, "3.0%", False, "Альфа"): (10, 0.3, 485),
    # the exact sub-type (score 211) beats the exact fuel (score 121):
    # (1100 - 1067) / 55 = 0.6
    (4, "А-95", 0, "3.0%", False, "Альфа"): (20, 0.6, 1067),
    # 12 litres for 11 paid: 12 - 1 reaches level 10, "1л"; (660 - 605) / 55 = 1
    (4, "А-95", 10, "1л", False, "Бета"): (12, 1, 605),
    # kind 1: 1 - (485 / 10) / 50 = 3 % twice; 0.3 + 0.6 discount litres
    (1, "А-92", 0, "3.0%", False, None): (30, 0.9, 1455),
    # the measuring can (kind 2) records nothing; the contract has no rule
    (8, "А-92", 0, "", False, "ООО Ромашка"): (10, 0, 500),
}


def stem_of(key):
    code, fuel, level, text, ka, sub = key
    return record_stem(code, fuel, level, text, ka, sub)


def run_lines():
    lines = ["# queries first, then the sales", ""]
    lines += [q for q, _ in QUERIES]
    lines += SALES
    return "\n".join(lines) + "\n"


class ShiftTest(unittest.TestCase):
    def setUp(self):
        self.station = Station(self, CONF, RULES)

    def sell(self):
        lines = self.station.ok("run", "-", stdin=run_lines())
        self.assertEqual(len(lines), len(QUERIES) + len(SALES), lines)
        for (query, expected), printed in zip(QUERIES, lines):
            self.assertAlmostEqual(float(printed), expected, places=12, msg=query)
        self.assertEqual(lines[len(QUERIES):], ["sale ok"] * len(SALES))

    def assert_registry(self, expected):
        self.station.assert_totals({stem_of(k): v for k, v in expected.items()})

    def assert_bonus_rows(self, shift, expected):
        """The shift's rows are exactly one per expected record, with its
        totals, the base price and the parsed key."""
        rows = self.station.bonus_rows(shift)
        by_key = {}
        for row in rows:
            key = (row["VidOpl"], row["GSM"], row["Porog"], row["NameBonus"],
                   bool(row["KA"]), row["SubVidOpl"] or None)
            self.assertNotIn(key, by_key, f"two rows for {key}")
            by_key[key] = row
        self.assertEqual(set(by_key), set(expected))
        for key, (litres, bonus, money) in expected.items():
            row = by_key[key]
            self.assertEqual(row["SmenaNum"], shift)
            self.assertEqual(row["KA"], 1 if key[4] else 0)
            self.assertEqual(row["SubVidOpl"], key[5] or "")
            self.assertAlmostEqual(row["Price"], BASE[key[1]], places=4)
            self.assertAlmostEqual(row["ProdanoL"], litres, places=9)
            self.assertAlmostEqual(row["BonusL"], bonus, places=9)
            self.assertAlmostEqual(row["Summa"], money, places=4)
            # currency keeps four decimals and no more
            for field in ("Price", "Summa"):
                self.assertAlmostEqual(row[field] * 10000, round(row[field] * 10000), places=3)

    def assert_printed_table(self, lines, rows):
        self.assertEqual(lines[0].split(), ["SmenaNum", "VidOpl", "SubVidOpl", "GSM", "Porog",
                                            "NameBonus", "KA", "Price", "ProdanoL", "BonusL",
                                            "Summa"])
        self.assertEqual(len(lines) - 1, rows, lines)

    def test_shift_totals_then_bonus_table(self):
        self.sell()
        self.assert_registry(EXPECTED)

        printed = parse_totals(self.station.ok("totals"))
        self.assertEqual(set(printed), {stem_of(k) for k in EXPECTED})
        for key, values in EXPECTED.items():
            for got, want in zip(printed[stem_of(key)], values):
                self.assertAlmostEqual(got, want, places=9)

        # Not final, host answer "do not merge", table with a KA column: the
        # KA sale is not transferred, and every record stays in the registry.
        printed = self.station.ok("close-shift", 6)
        without_ka = {k: v for k, v in EXPECTED.items() if not k[4]}
        self.assert_bonus_rows(6, without_ka)
        self.assert_printed_table(printed, len(without_ka))
        self.assert_registry(EXPECTED)

        # The final close transfers the same totals again, all of them, and
        # empties the registry.
        printed = self.station.ok("close-shift", 7, "--final")
        self.assert_bonus_rows(7, EXPECTED)
        self.assert_printed_table(printed, len(EXPECTED))
        self.assertEqual(self.station.registry_totals(), {})
        self.assertEqual(self.station.ok("totals"), [])
        self.assert_bonus_rows(6, without_ka)

        # A final close with nothing recorded adds nothing.
        self.station.ok("close-shift", 8, "--final")
        self.assertEqual(self.station.bonus_rows(8), [])

    def test_single_commands_keep_totals_across_loads(self):
        # Each command is its own module load; the totals add up in the store.
        for line in ("sale 1 А-92 10 10 485", "sale 1 А-92 20 20 970"):
            self.assertEqual(self.station.ok(*line.split()), ["sale ok"])
        self.assert_registry({(1, "А-92", 0, "3.0%", False, None): (30, 0.9, 1455)})


MERGE_SALES = """\
sale 4 А-92 10 10 485 --sub Альфа
sale 4 А-92 20 20 970 --sub Бета
"""


class MergeTest(unittest.TestCase):
    """Non-final closes with the host's merge answer, on bonus tables of
    different shapes: merging locates the row by its key fields, which
    leave out SubVidOpl when the table has none."""

    def totals_after_two_closes(self, merge, columns):
        conf = "payment 4 Ведомость +\nfuel А-92 50\n" + f"merge-bonus {merge}\n"
        station = Station(self, conf, [Rule(0, [(0, 3, PERCENT)])], bonus_columns=columns)
        station.ok("run", "-", stdin=MERGE_SALES)
        station.ok("close-shift", 5)
        station.ok("close-shift", 5)
        return sorted((r.get("SubVidOpl"), r["ProdanoL"], round(r["BonusL"], 9))
                      for r in station.bonus_rows(5))

    def test_merge_answers_and_table_shapes(self):
        full = list(BONUS_COLUMNS)
        no_sub = [c for c in full if c != "SubVidOpl"]
        no_ka = [c for c in full if c != "KA"]
        # One record of each sub-type: 10 litres (0.3 discount litres) and
        # 20 litres (0.6).
        cases = [
            # merge, columns, rows of shift 5 after two non-final closes
            ("true", full, [("Альфа", 20, 0.6), ("Бета", 40, 1.2)]),
            ("true", no_sub, [(None, 60, 1.8)]),     # both records in one row
            ("true", no_ka, [("Альфа", 10, 0.3), ("Альфа", 10, 0.3),
                             ("Бета", 20, 0.6), ("Бета", 20, 0.6)]),
            ("1", full, [("Альфа", 10, 0.3), ("Альфа", 10, 0.3),
                         ("Бета", 20, 0.6), ("Бета", 20, 0.6)]),
            ("false", full, [("Альфа", 10, 0.3), ("Альфа", 10, 0.3),
                             ("Бета", 20, 0.6), ("Бета", 20, 0.6)]),
        ]
        for merge, columns, rows in cases:
            with self.subTest(merge=merge, columns=columns):
                self.assertEqual(self.totals_after_two_closes(merge, columns), rows)


class BrokenBonusTableTest(unittest.TestCase):
    """A transfer that fails abandons its own record only: no half-filled
    row reaches the table, the other records go through, and a final close
    keeps the totals that did not reach the table, says so (exit 1), and
    hands them over at the first close after the table is mended."""

    CONF = "payment 0 Наличные\nfuel А-92 50\nfuel А-95 55\nfuel ДТ 60\n"
    SALES = "sale 0 А-92 10 10 500\nsale 0 А-95 10 10 550\nsale 0 ДТ 10 10 600\n"
    TOTALS = {"А-92": (10, 500), "А-95": (10, 550), "ДТ": (10, 600)}

    def close_final(self, **station_args):
        station = Station(self, self.CONF, **station_args)
        station.ok("run", "-", stdin=self.SALES)
        return station, station.run("close-shift", 3, "--final")

    def assert_kept_until_mended(self, station, result, kept, mend):
        self.assertEqual(result.code, 1, result)
        count = len(kept)
        self.assertIn(f"{count} sale total{'s were' if count > 1 else ' was'} not transferred",
                      result.err)
        self.assertEqual(station.registry_totals(), {})  # none is counted as a live total
        with sqlite3.connect(os.path.join(station.dir, "azs.db")) as db:
            db.executescript(mend)
        db.close()
        station.ok("close-shift", 4, "--final")
        rows = sorted((r["GSM"], r["ProdanoL"], r["Summa"]) for r in station.bonus_rows(3))
        self.assertEqual(rows, sorted((fuel, *totals) for fuel, totals in self.TOTALS.items()))
        self.assertEqual(station.bonus_rows(4), [])
        self.assertEqual(station.registry_value_names(), [])

    def test_table_without_a_required_field(self):
        # No Price column: every insertion fails part-way, after SmenaNum,
        # VidOpl, SubVidOpl, GSM, Porog, NameBonus and KA are set.
        station, result = self.close_final(
            bonus_columns=[c for c in BONUS_COLUMNS if c != "Price"])
        self.assertEqual(station.bonus_rows(), [])
        self.assert_kept_until_mended(station, result, list(self.TOTALS),
                                      "ALTER TABLE BonusTable ADD COLUMN Price REAL;")

    def test_table_refusing_one_row(self):
        station, result = self.close_final(bonus_check="GSM <> 'А-95'")
        self.assertEqual([(r["GSM"], r["ProdanoL"], r["Summa"]) for r in station.bonus_rows(3)],
                         [("А-92", 10, 500), ("ДТ", 10, 600)])
        self.assert_kept_until_mended(station, result, ["А-95"], """
            CREATE TABLE Mended AS SELECT * FROM BonusTable;
            DROP TABLE BonusTable;
            ALTER TABLE Mended RENAME TO BonusTable;""")

if __name__ == "__main__":
    main()
