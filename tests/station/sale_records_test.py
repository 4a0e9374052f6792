# SPDX-License-Identifier: MIT
"""Sales whose names or amounts the record grammar must survive: a "_" in
the fuel or the sub-type, and amounts that are no finite number or would
make a total unrepresentable."""

import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import Station, main, record_stem

CONF = """\
payment 0 Наличные
payment 4 Ведомость +
fuel А_92 50
fuel 92 40
fuel ДТ 60
subtypes 4 a_b_c; Бета
"""


class UnderscoreTest(unittest.TestCase):
    def test_fuel_and_sub_type_with_underscores_reach_their_fields(self):
        station = Station(self, CONF)
        sales = [
            # (sale line, sub-type, fuel, litres, money)
            ("sale 0 А_92 10 10 500", "", "А_92", 10, 500),
            ("sale 4 А_92 4 4 200 --sub a_b_c", "a_b_c", "А_92", 4, 200),
            ("sale 4 92 3 3 120 --sub a_b_c", "a_b_c", "92", 3, 120),
            ("sale 4 ДТ 2 2 120 --sub Бета", "Бета", "ДТ", 2, 120),
        ]
        station.ok("run", "-", stdin="".join(line + "\n" for line, *_ in sales))
        station.ok("close-shift", 2, "--final")
        rows = sorted((r["SubVidOpl"], r["GSM"], r["ProdanoL"], r["Summa"])
                      for r in station.bonus_rows(2))
        self.assertEqual(rows, sorted((sub, fuel, litres, money)
                                      for _, sub, fuel, litres, money in sales))
        self.assertEqual(station.registry_value_names(), [])

    def test_a_name_that_would_read_back_wrong_is_refused(self):
        # Б_1 is no fuel of the host: its record would read as sub-type Б and
        # fuel 1. The sale is refused rather than booked under another key.
        station = Station(self, CONF)
        result = station.run("sale", 0, "Б_1", 1, 1, 40)
        self.assertEqual(result.code, 1, result)
        self.assertIn("would read back as", result.err)
        self.assertEqual(station.registry_value_names(), [])


class AmountTest(unittest.TestCase):
    def test_a_sale_that_would_make_a_total_unrepresentable_is_refused(self):
        station = Station(self, CONF)
        stem = record_stem(0, "ДТ", 0, "")
        cases = [
            # (name, a sale that fits, the sale that would overflow its total)
            ("litres past the largest double", ("1e308", 1, 1), ("1e308", 1, 1)),
            ("money beyond the bonus table's currency", (1, 1, "9e14"), (1, 1, "9e14")),
        ]
        for name, first, second in cases:
            with self.subTest(name):
                station.ok("close-shift", 1, "--final")
                station.ok("sale", 0, "ДТ", *first)
                before = station.registry_totals()[stem]
                result = station.run("sale", 0, "ДТ", *second)
                self.assertEqual(result.code, 1, result)
                self.assertIn("cannot be recorded", result.err)
                self.assertEqual(station.registry_totals()[stem], before)
                self.assertTrue(all(math.isfinite(t) for t in before), before)

if __name__ == "__main__":
    main()
