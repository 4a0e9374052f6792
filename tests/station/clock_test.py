# SPDX-License-Identifier: MIT
"""Rules that depend on the moment of the sale, with velnor-host run under
faketime: daily windows across midnight, weekdays and day lists."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import (PERCENT, SAT, SUN, Rule, Station, discount_litres, main,
                             record_stem)

CONF = "payment 0 Наличные\nfuel А-92 50\n"


class ClockTest(unittest.TestCase):
    def discount_at(self, station, moment):
        return station.value("discount", 0, "А-92", 10, fake_time=moment)

    def check_moments(self, rules, cases):
        station = Station(self, CONF, rules)
        for moment, expected in cases:
            with self.subTest(moment=moment):
                self.assertEqual(self.discount_at(station, moment), expected)

    def test_window_across_midnight(self):
        # Both ends count to the minute: 22:00 and 06:00 are inside.
        self.check_moments([Rule(0, [(0, 10, PERCENT)], begin="22:00:00", end="6:00:00")], [
            ("2026-12-14 21:59:00", 0),
            ("2026-12-14 22:00:00", 10),
            ("2026-12-13 23:30:00", 10),
            ("2026-12-14 05:59:00", 10),
            ("2026-12-14 06:00:00", 10),
            ("2026-12-14 06:01:00", 0),
            ("2026-12-14 12:00:00", 0),
        ])

    def test_weekend_only_rule(self):
        self.check_moments([Rule(0, [(0, 7, PERCENT)], days=SAT | SUN)], [
            ("2026-12-11 23:59:00", 0),   # Friday
            ("2026-12-12 12:00:00", 7),   # Saturday
            ("2026-12-13 00:00:00", 7),   # Sunday
            ("2026-12-14 12:00:00", 0),   # Monday
        ])

    def test_day_list_overrides_weekdays(self):
        # The weekend rule comes first, so it wins the tie with the every-day
        # rule on a plain weekend (111 against 111); on 8 March, a Monday in
        # 2027, its day list switches it on and it wins outright (112 against
        # 111); on 12 December, a Saturday in 2026, its day list switches it off.
        holiday = Rule(0, [(0, 15, PERCENT)], days=SAT | SUN,
                       day_list={"08.03": True, "12.12": False})
        every_day = Rule(0, [(0, 5, PERCENT)])
        self.check_moments([holiday, every_day], [
            ("2027-03-08 10:00:00", 15),  # Monday, listed and on
            ("2027-03-09 10:00:00", 5),   # Tuesday
            ("2027-03-06 10:00:00", 15),  # Saturday
            ("2026-12-12 10:00:00", 5),   # Saturday, listed and off
            ("2026-12-13 10:00:00", 15),  # Sunday
        ])

    def test_sale_is_described_by_the_rule_in_force(self):
        station = Station(self, CONF, [Rule(0, [(0, 10, PERCENT)], begin="22:00:00",
                                            end="6:00:00")])
        for moment in ("2026-12-13 23:30:00", "2026-12-14 12:00:00"):
            self.assertEqual(station.ok("sale", 0, "А-92", 10, 10, 450, fake_time=moment),
                             ["sale ok"])
        litres = discount_litres(50, 10, 450)
        station.assert_totals({
            record_stem(0, "А-92", 0, "10.0%"): (10, litres, 450),
            record_stem(0, "А-92", 0, ""): (10, litres, 450),
        })


if __name__ == "__main__":
    main()
