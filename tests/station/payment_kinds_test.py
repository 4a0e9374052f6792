# SPDX-License-Identifier: MIT
"""How the payment kinds the host reports (request 24) steer the queries:
ignored in office mode, and a kind 1 that takes the answer away from the
rules and gives it to the host's prices."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import PERCENT, Rule, Station, discount_litres, main, record_stem

# Code 3 is of kind 0 by the standard table and code 5 of kind 2; the host
# reports them the other way round.
OFFICE_CONF = """\
payment 0 Наличные
payment 3 Безналичные
payment 5 Мерник
kind 1 2
kind 2 0
fuel А-92 50
"""
OFFICE_RULES = [Rule(1, [(0, 4, PERCENT)]), Rule(2, [(0, 6, PERCENT)])]


class OfficeModeTest(unittest.TestCase):
    def answers(self, office):
        conf = OFFICE_CONF + ("office yes\n" if office else "")
        station = Station(self, conf, OFFICE_RULES)
        station.ok("sale", 3, "А-92", 10, 10, 480)
        station.ok("sale", 5, "А-92", 10, 10, 470)
        return ([station.value(q, code, "А-92", 10) for code in (3, 5)
                 for q in ("discount", "price")],
                sorted(station.registry_totals()))

    def test_office_mode_keeps_the_standard_kinds(self):
        cases = [
            # office, [discount 3, price 3, discount 5, price 5], records
            (False, [0, 50, 6, 47], [record_stem(5, "А-92", 0, "6.0%")]),
            (True, [4, 48, 0, 50], [record_stem(3, "А-92", 0, "4.0%")]),
        ]
        for office, queries, records in cases:
            with self.subTest(office=office):
                self.assertEqual(self.answers(office), (queries, records))


HOST_PRICE_CONF = """\
payment 0 Наличные
payment 2 Товарные карты
fuel А-92 50 2=48.33
own А-92 2 47.9 3
"""


class HostKindOneTest(unittest.TestCase):
    """Code 2 is of kind 0 by the table; its rule gives 10 %."""

    def station(self, host_kind_one):
        conf = HOST_PRICE_CONF + ("kind 1 1\n" if host_kind_one else "")
        return Station(self, conf, [Rule(1, [(0, 10, PERCENT)])])

    def test_reported_kind_one_uses_the_host_prices(self):
        station = self.station(True)
        # (1 - HostPrice(А-92, 2) / HostPrice(А-92, 0)) x 100 = 3.34, to one decimal
        self.assertEqual(station.value("discount", 2, "А-92", 10), 3.3)
        # HostOwnPrice: 47.9 for argument 3, else the price for code 2
        self.assertEqual(station.value("price", 2, "А-92", 10), 48.33)
        self.assertEqual(station.value("price", 2, "А-92", 10, "--own-arg", 3), 47.9)
        self.assertAlmostEqual(station.value("litres", 2, "А-92", 100), 100.0049 / 48.33,
                               places=12)
        self.assertEqual(station.value("bonus", 2, "А-92", 10), 0)
        # The sale's discount is measured against the base price:
        # 1 - (483.3 / 10) / 50 = 3.34 %, written with one decimal.
        station.ok("sale", 2, "А-92", 10, 10, 483.3)
        station.assert_totals({record_stem(2, "А-92", 0, "3.3%"):
                               (10, discount_litres(50, 10, 483.3), 483.3)})

    def test_table_kind_uses_the_rules(self):
        station = self.station(False)
        self.assertEqual(station.value("discount", 2, "А-92", 10), 10)
        self.assertEqual(station.value("price", 2, "А-92", 10), 45)
        self.assertEqual(station.value("price", 2, "А-92", 10, "--own-arg", 3), 45)
        self.assertAlmostEqual(station.value("litres", 2, "А-92", 100), 100.0049 / 45,
                               places=12)
        station.ok("sale", 2, "А-92", 10, 10, 450)
        station.assert_totals({record_stem(2, "А-92", 0, "10.0%"): (10, 1, 450)})


if __name__ == "__main__":
    main()
