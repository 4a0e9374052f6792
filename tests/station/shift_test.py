"""A whole shift through velnor-host: sales of several payment kinds and
sub-types, the sale totals in the registry, and the bonus table that the end
of the shift fills."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import (BONUS_COLUMNS, LITRE, MONEY, PERCENT, Rule, Station, discount_litres,
                             main, parse_totals, record_stem)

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
BASE = {"А-92": 50.0, "А-95": 55.0}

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

# The sales: (run line, key of the record it adds to, or None).
# Record keys are (code, fuel, level, description, KA, sub-type); the
# description is that of the last qualifying row (Volume against the level,
# or against the quantity the discount buys); kind 1 derives it from the
# base price: 1 - (Amount / Volume) / 50.
SALES = [
    ("sale 0 А-92 10 10 490", (0, "А-92", 0, "2.0%", False, None)),
    ("sale 0 А-92 25 25 1187.5", (0, "А-92", 20, "5.0%", False, None)),
    # volume 19.5 is below the level 20, but not below 95 % of quantity 20
    ("sale 0 А-92 19.5 20 926.25", (0, "А-92", 20, "5.0%", False, None)),
    # no cash rule for А-95: empty description, level 0
    ("sale 0 А-95 10 10 550", (0, "А-95", 0, "", False, None)),
    ("sale 2 А-95 20 20 1070", (2, "А-95", 0, "1.50р", False, None)),
    ("sale 2 А-92 10 10 485 --ka 1", (2, "А-92", 0, "1.50р", True, None)),
    ("sale 4 А-92 10 10 485 --sub Альфа", (4, "А-92", 0, "3.0%", False, "Альфа")),
    # the exact sub-type (score 211) beats the exact fuel (score 121)
    ("sale 4 А-95 20 20 1067 --sub Альфа", (4, "А-95", 0, "3.0%", False, "Альфа")),
    # 12 litres, 11 paid: Volume - 1 reaches the level 10, so "1л"
    ("sale 4 А-95 12 11 605 --sub Бета", (4, "А-95", 10, "1л", False, "Бета")),
    ("sale 1 А-92 10 10 485", (1, "А-92", 0, "3.0%", False, None)),
    ("sale 1 А-92 20 20 970", (1, "А-92", 0, "3.0%", False, None)),
    ("sale 5 А-92 10 10 500", None),                # kind 2 records nothing
    ('sale 8 А-92 10 10 500 --sub "ООО Ромашка"', (8, "А-92", 0, "", False, "ООО Ромашка")),
]


def sale_numbers(line):
    """Fuel, volume and amount of a sale line."""
    words = line.split()
    return words[2], float(words[3]), float(words[5])


def expected_totals():
    """{record key: [litres, discount litres, money]} summed from SALES."""
    totals = {}
    for line, key in SALES:
        if key is None:
            continue
        fuel, volume, amount = sale_numbers(line)
        t = totals.setdefault(key, [0.0, 0.0, 0.0])
        t[0] += volume
        t[1] += discount_litres(BASE[fuel], volume, amount)
        t[2] += amount
    return totals


def stem_of(key):
    code, fuel, level, text, ka, sub = key
    return record_stem(code, fuel, level, text, ka, sub)


def run_lines():
    lines = ["# queries first, then the sales", ""]
    lines += [q for q, _ in QUERIES]
    lines += [s for s, _ in SALES]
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
        lines = [l for l in lines if l.strip() and set(l.strip()) - set("-=+| ")]
        self.assertEqual(lines[0].split(), ["SmenaNum", "VidOpl", "SubVidOpl", "GSM", "Porog",
                                            "NameBonus", "KA", "Price", "ProdanoL", "BonusL",
                                            "Summa"])
        self.assertEqual(len(lines) - 1, rows, lines)

    def test_shift_totals_then_bonus_table(self):
        self.sell()
        expected = expected_totals()
        # The hand-made key of every record: ten records from thirteen sales.
        self.assertEqual(len(expected), 10)
        self.assert_registry(expected)

        printed = parse_totals(self.station.ok("totals"))
        self.assertEqual(set(printed), {stem_of(k) for k in expected})
        for key, values in expected.items():
            for got, want in zip(printed[stem_of(key)], values):
                self.assertAlmostEqual(got, want, places=9)

        # Not final, host answer "do not merge", table with a KA column: the
        # KA sale is not transferred, and every record stays in the registry.
        printed = self.station.ok("close-shift", 6)
        without_ka = {k: v for k, v in expected.items() if not k[4]}
        self.assert_bonus_rows(6, without_ka)
        self.assert_printed_table(printed, len(without_ka))
        self.assert_registry(expected)

        # The final close transfers the same totals again, all of them, and
        # empties the registry.
        printed = self.station.ok("close-shift", 7, "--final")
        self.assert_bonus_rows(7, expected)
        self.assert_printed_table(printed, len(expected))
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
        key = (1, "А-92", 0, "3.0%", False, None)
        self.assert_registry({key: (30, discount_litres(50, 10, 485) +
                                    discount_litres(50, 20, 970), 1455)})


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
    def test_failed_transfers_leave_no_rows_and_keep_the_totals(self):
        # A bonus table without the Price column: every insertion fails
        # part-way, after SmenaNum, VidOpl, GSM, Porog and NameBonus are set.
        # An abandoned row must not reach the table, and a final close must
        # not delete totals that never reached it.
        columns = [c for c in BONUS_COLUMNS if c != "Price"]
        station = Station(self, "payment 0 Наличные\nfuel А-92 50\nfuel А-95 55\n",
                          bonus_columns=columns)
        station.ok("run", "-", stdin="sale 0 А-92 10 10 500\nsale 0 А-95 10 10 550\n")
        expected = {record_stem(0, "А-92", 0, ""): (10, 0, 500),
                    record_stem(0, "А-95", 0, ""): (10, 0, 550)}
        station.run("close-shift", 3, "--final")
        self.assertEqual(station.bonus_rows(), [])
        station.assert_totals(expected)


if __name__ == "__main__":
    main()
