# SPDX-License-Identifier: MIT
"""velnor-host's output contract: number forms, usage errors and their exit
status, module message boxes on stderr, exceptions leaving an export, and the
line-by-line behaviour of `run`."""

import os
import re
import sys
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import (PERCENT, Rule, Station, extended, general_text, main,
                             record_stem)

CONF = """\
payment 0 Наличные
payment 1 Платеж. терминал
payment 4 Ведомость +
payment 300 Наличные (касса 3)
fuel А-92 50 1=48.33
"""
RULES = [
    Rule(0, [(0, "12.3456789012345678", PERCENT)]),
    Rule(3, [(0, 6, PERCENT)]),
]
NOT_IN_LIST = ("[] Ошибка при получении размера скидки(m_param): "
               "Настроена скидка на несуществующий вид оплаты")


class NumberFormTest(unittest.TestCase):
    def test_general_and_exact_forms(self):
        station = Station(self, CONF, RULES)
        cases = [
            # The rule's value as read from the file (more digits than an
            # 8-byte double holds), unrounded.
            ("0", Fraction("12.3456789012345678")),
            # Kind 1: (1 - 48.33/50) x 100 brought to one decimal, i.e. 33 / 10.
            ("1", Fraction(33, 10)),
        ]
        for code, value in cases:
            with self.subTest(code=code):
                value = extended(value)
                self.assertEqual(station.ok("discount", code, "А-92", 10),
                                 [general_text(value, 15)])
                self.assertEqual(station.ok("discount", code, "А-92", 10, exact=True),
                                 [general_text(value, 21)])
        # Spelled out once, so the helper above is checked too.
        self.assertEqual(station.ok("discount", 1, "А-92", 10), ["3.3"])
        self.assertEqual(station.ok("discount", 1, "А-92", 10, exact=True),
                         ["3.29999999999999999996"])


class WideCodeTest(unittest.TestCase):
    def test_codes_beyond_a_byte_need_wide(self):
        station = Station(self, CONF, RULES)
        commands = [
            ["discount", 300, "А-92", 10],
            ["price", 300, "А-92", 10],
            ["litres", 300, "А-92", 100, "--qty", 5],
            ["bonus", 300, "А-92", 10],
            ["sale", 300, "А-92", 10, 10, 470],
            ["discount", -1, "А-92", 10],
        ]
        for command in commands:
            with self.subTest(command=command):
                result = station.run(*command)
                self.assertEqual(result.code, 2, result)
                self.assertEqual(result.out, "", result)
                self.assertNotEqual(result.err.strip(), "", result)
        # Nothing reached the module: no sale was recorded.
        self.assertEqual(station.registry_totals(), {})

        self.assertEqual(station.value("discount", 300, "А-92", 10, "--wide"), 6)
        self.assertEqual(station.value("price", 300, "А-92", 10, "--wide"), 47)
        self.assertAlmostEqual(station.value("litres", 300, "А-92", 100, "--qty", 5, "--wide"),
                               100.0049 / 47, places=12)
        self.assertEqual(station.value("bonus", 300, "А-92", 10, "--wide"), 0)
        self.assertEqual(station.ok("sale", 300, "А-92", 10, 10, 470, "--wide"), ["sale ok"])
        station.assert_totals({record_stem(300, "А-92", 0, "6.0%"): (10, 0.6, 470)})
        # A negative code is passed on as it is; no entry has it: kind 2.
        self.assertEqual(station.value("discount", -1, "А-92", 10, "--wide"), 0)


class MessageTest(unittest.TestCase):
    def test_code_missing_from_the_host_list_shows_a_box(self):
        station = Station(self, CONF, RULES)
        # The bonus query finds code 104 in the catalogue by its base code 4,
        # but the host payment list has no entry 104 for the rule matching.
        result = station.run("bonus", 104, "А-92", 10)
        self.assertEqual((result.code, result.lines), (0, ["0"]), result)
        self.assertEqual(result.err.splitlines(), [NOT_IN_LIST])

    def test_unreadable_rule_file_shows_a_box(self):
        # A legacy rule file whose time band is not a time.
        station = Station(self, CONF)
        station.write_windows_file(
            "cnf.INI", "[Misc]\r\nCheckTB=1\r\nCheckTBeg0=полдень\r\nCheckTEnd0=13:00:00\r\n")
        result = station.run("discount", 0, "А-92", 10)
        self.assertEqual((result.code, result.lines), (0, ["0"]), result)
        [box] = result.err.splitlines()
        self.assertTrue(box.startswith("[] Ошибка при загрузке скидок: "), box)

    def test_exception_leaving_an_export(self):
        # A registry store that cannot be opened: the sale cannot be kept.
        station = Station(self, CONF, RULES)
        os.mkdir(os.path.join(station.dir, "registry.db"))
        result = station.run("sale", 0, "А-92", 10, 10, 470)
        self.assertEqual(result.code, 1, result)
        self.assertEqual(result.out, "", result)
        [message] = result.err.splitlines()
        self.assertTrue(message.startswith("velnor-host: ") and len(message) > 13, message)

    def test_malformed_station_conf(self):
        station = Station(self, CONF + "fuel А-95 дорого\n")
        result = station.run("discount", 0, "А-92", 10)
        self.assertEqual((result.code, result.out), (2, ""), result)
        # The message names the file and the line number.
        lines = [l.replace(station.dir, "") for l in result.err.splitlines()]
        self.assertTrue(any("station.conf" in l and re.search(r"\b6\b", l) for l in lines),
                        result)


class RunTest(unittest.TestCase):
    def test_failing_lines_do_not_stop_a_run(self):
        station = Station(self, CONF, RULES)
        result = station.run_script(
            "# a comment\n"
            "\n"
            "discount 4 А-92 10\n"
            "discount 300 А-92 10\n"          # usage error
            "no-such-command 1 2\n"
            "sale 300 А-92 10 10 470 --wide\n"
            "bonus 104 А-92 10\n"             # a message box, not a failure
            'sale 4 "А-92" 10 10 470 --sub "ООО  Ромашка"\n'
            "totals\n")
        self.assertEqual(result.code, 1, result)
        stem = record_stem(300, "А-92", 0, "6.0%")
        self.assertEqual(result.lines, ["0", "sale ok", "0", "sale ok",
                                        f"{stem} 10 0.6 470",
                                        record_stem(4, "А-92", 0, "", sub="ООО  Ромашка") +
                                        " 10 0.6 470"])
        self.assertIn(NOT_IN_LIST, result.err.splitlines())
        self.assertEqual(len(result.err.splitlines()), 3, result)


if __name__ == "__main__":
    main()
