# SPDX-License-Identifier: MIT
"""velnor-host forecast: a small journal replayed under the station's rules
in force and a new configuration, its table worked out by hand; the chart as
a PNG file; the failures with their exit status; and no station file created
or changed by it."""

import os
import re
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import MONEY, PERCENT, Rule, Station, main, rule_file_text, snapshot

CONF = ("payment 0 Наличные\npayment 4 Ведомость +\npayment 1 Терминал\n"
        "fuel А-92 50\nfuel А-95 60\nown А-92 1 48.50\n")
IN_FORCE = [Rule(0, [(0, 2, PERCENT), (40, 3, PERCENT)]),
            Rule(1, [(0, 1, MONEY)], fuel="А-92", sub="Альфа")]
NEW = [Rule(0, [(0, 3, PERCENT)], begin="8:00:00", end="20:00:00"),
       Rule(1, [(0, 1.5, MONEY)], fuel="А-92", sub="Альфа")]

# Monday 2026-12-14. Discount = litres x (50 - price) (60 for А-95):
#   09:00 cash 20 l        now 2 %: 20 x 1.00 = 20.00   new 3 %: 20 x 1.50 = 30.00
#   22:30 cash 40 l        now 3 %: 40 x 1.50 = 60.00   new: no rule at night, 0
#   10:00 Альфа 30 l       now 30 x 1.00 = 30.00        new 30 x 1.50 = 45.00
#   12:00 terminal 10 l    own price 48.50: 15.00 under both
#   09:00 cash А-95 10.333 l, base 619.98
#                          now 10.333 x 1.20 = 12.3996 -> 12.40, new x 1.80 -> 18.60
JOURNAL = """moment,code,fuel,litres,quantity,amount,subtype,ka
2026-12-14 09:00:00,0,А-92,20,20,980.00,,0
2026-12-14 22:30:00,0,А-92,40,40,1940.00,,0
2026-12-14 10:00:00,4,А-92,30,30,1470.00,"Альфа",1
2026-12-14 12:00:00,1,А-92,10,10,485.00,,0
2026-12-14 09:00:00,0,А-95,10.333,10.333,607.58,,0
"""
TABLE = [
    "0 Наличные А-92 2 60.00 3 000.00 80.00 30.00 -50.00",
    "0 Наличные А-95 1 10.33 619.98 12.40 18.60 6.20",
    "1 Терминал А-92 1 10.00 500.00 15.00 15.00 0.00",
    "4 Ведомость + А-92 1 30.00 1 500.00 30.00 45.00 15.00",
    "Итого 5 110.33 5 619.98 137.40 108.60 -28.80",
]
TITLES = ("Код Вид оплаты ГСМ Продаж Литры По базовой цене Скидка сейчас "
          "Скидка с новыми правилами Разница")


def table(lines):
    """The table's lines after the rule under its header, blanks collapsed."""
    start = next(i for i, line in enumerate(lines) if line.startswith("Код"))
    assert set(lines[start + 1]) == {"-"}, lines
    return [" ".join(line.split()) for line in lines[start + 2:]]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


class ForecastTest(unittest.TestCase):
    def setUp(self):
        self.station = Station(self, CONF, IN_FORCE)
        self.station.write_rules(NEW, file_name="NewBonus.ini")
        self.journal = os.path.join(self.station.dir, "journal.csv")
        self.write_journal(JOURNAL)

    def write_journal(self, text):
        with open(self.journal, "w", encoding="utf-8") as f:
            f.write(text)

    def test_table_of_the_staged_configuration_matches_the_hand_worked_one(self):
        before = snapshot(self.station.dir)
        lines = self.station.ok("forecast", self.journal)
        self.assertEqual(lines[0], f"Журнал: {self.journal}; продаж: 5; с 14.12.2026 по 14.12.2026")
        self.assertEqual(lines[1], "Правила в силе: " + os.path.join(self.station.windows, "cnf.INI"))
        self.assertEqual(lines[2], "Новые правила: " + os.path.join(self.station.windows, "NewBonus.ini"))
        start = next(i for i, line in enumerate(lines) if line.startswith("Код"))
        self.assertEqual(" ".join(lines[start].split()), TITLES)
        self.assertEqual(table(lines), TABLE)
        # Columns line up: every number ends where its title does.
        self.assertEqual({len(line) for line in lines[start + 2:]} | {len(lines[start])},
                         {len(lines[start])})
        # Nothing recorded, no file created or changed (no module loaded).
        self.assertEqual(snapshot(self.station.dir), before)

    def test_rules_of_another_file(self):
        other = os.path.join(self.station.dir, "same.ini")
        with open(other, "w", encoding="cp1251", newline="") as f:
            f.write(rule_file_text(IN_FORCE))
        rows = table(self.station.ok("forecast", self.journal, "--rules", other))
        self.assertEqual(rows[-1], "Итого 5 110.33 5 619.98 137.40 137.40 0.00")

    def test_chart_is_a_png_picture(self):
        chart = os.path.join(self.station.dir, "forecast.png")
        result = self.station.run("forecast", self.journal, "--chart", chart)
        self.assertEqual(result.code, 0, result)
        self.assertEqual(table(result.lines), TABLE)
        self.assertEqual(png_size(chart), (1000, 560))
        self.assertGreater(os.path.getsize(chart), 10000)  # bars and text, not a blank page

    def test_chart_output_holds_no_warning_of_qts(self):
        """Qt warns on stderr when the session has no runtime directory fit
        for it (root in a service, a cron job); the chart goes without one,
        leaves a given one alone and no directory of its own behind."""
        tmp = os.path.join(self.station.dir, "tmp")
        os.mkdir(tmp)
        unfit = os.path.join(self.station.dir, "unfit")
        os.mkdir(unfit, 0o755)
        os.chmod(unfit, 0o755)
        fit = os.path.join(self.station.dir, "fit")
        os.mkdir(fit, 0o700)
        chart = os.path.join(self.station.dir, "forecast.png")
        for what, runtime_dir in [("none", None), ("an empty one", ""),
                                  ("one of mode 0755", unfit), ("a fit one", fit)]:
            with self.subTest(what):
                result = self.station.run("forecast", self.journal, "--chart", chart,
                                          environ={"XDG_RUNTIME_DIR": runtime_dir,
                                                   "TMPDIR": tmp})
                self.assertEqual(result.code, 0, result)
                self.assertEqual(result.err, "", result)
                self.assertEqual(table(result.lines), TABLE)
                self.assertEqual(png_size(chart), (1000, 560))
                self.assertEqual(os.listdir(tmp), [])
        self.assertEqual(os.stat(unfit).st_mode & 0o777, 0o755)
        self.assertEqual(os.stat(fit).st_mode & 0o777, 0o700)

    def test_failures_name_what_is_wrong_and_print_nothing(self):
        lines = JOURNAL.splitlines()
        lines[2] = "2026-12-14 22:30:00,0,А-92,x,40,1940.00,,0"
        bad_journal = "\n".join(lines) + "\n"
        chart = os.path.join(self.station.dir, "no", "such", "dir", "f.png")
        cases = [
            ("a quantity past the engine's count", JOURNAL.replace(",40,40,", ",40,1e30,"),
             [self.journal], 1,
             r"journal\.csv:3: quantity: '1e30' больше, чем считает модуль"),
            ("litres whose money goes past its count",
             JOURNAL.replace(",40,40,", ",9000000000000000,40,"), [self.journal], 1,
             r"journal\.csv:3: сумма 4\.5E17 не помещается в 64-битный счёт копеек"),
            ("a bad journal line", bad_journal, [self.journal], 1,
             r"journal\.csv:3: litres: 'x' не число от 0 и больше"),
            ("a NUL byte in a fuel", JOURNAL.replace(",1,А-92,", ",1,А-\0" + "92,"),
             [self.journal], 1,
             r"journal\.csv:5: fuel: управляющий знак 0x00 в байте 4 поля"),
            ("no journal file", JOURNAL, [os.path.join(self.station.dir, "none.csv")], 1,
             r"none\.csv: журнала продаж там нет"),
            ("no rules file", JOURNAL, [self.journal, "--rules", "/nonexistent/new.ini"], 1,
             r"/nonexistent/new\.ini"),
            ("a chart that cannot be written", JOURNAL, [self.journal, "--chart", chart], 1,
             r"f\.png: the chart cannot be written"),
            ("no journal named", JOURNAL, [], 2, r"forecast: wrong number of arguments"),
            ("an unknown option", JOURNAL, [self.journal, "--new", "x"], 2,
             r"forecast: unknown option --new"),
        ]
        for what, journal, args, code, message in cases:
            with self.subTest(what):
                self.write_journal(journal)
                result = self.station.run("forecast", *args)
                self.assertEqual(result.code, code, result)
                self.assertRegex(result.err, "velnor-host: .*" + message)
                self.assertEqual(result.out, "", result)

    def test_without_a_staged_configuration(self):
        os.remove(os.path.join(self.station.windows, "NewBonus.ini"))
        result = self.station.run("forecast", self.journal)
        self.assertEqual(result.code, 1, result)
        self.assertIn("no staged configuration", result.err)
        self.assertIn("--rules FILE", result.err)
        self.assertFalse(os.path.exists(os.path.join(self.station.windows, "NewBonus.ini")))

    def test_inside_run_beside_the_loaded_module(self):
        result = self.station.run_script(f"discount 0 А-92 20\nforecast {self.journal}\n")
        self.assertEqual(result.code, 0, result)
        self.assertEqual(result.lines[0], "2")
        self.assertEqual(table(result.lines), TABLE)


if __name__ == "__main__":
    main()
