# SPDX-License-Identifier: MIT
"""velnor-host check [FILE]: the rule check of a rule file against the
station's host data, its output, its exit status, and files left alone."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import MONEY, PERCENT, Rule, Station, main, snapshot

CONF = """payment 0 Наличные
payment 2 Товарные карты
payment 4 &Ведомость +
fuel А-92 50
fuel ДТ 60
subtypes 4 ООО Альфа
"""

# In file order; the dialog (and the check) number them sorted by payment
# position: 1, 2, 3, 0, 4, 5.
FAULTY = [
    Rule(1, [(0, 5, PERCENT)], fuel="ДТ"),
    Rule(0, [(0, 60, MONEY)], fuel="А-92"),
    Rule(0, [(0, 2, PERCENT)], fuel="А-92", begin="10:00:00", end="10:00:00"),
    Rule(0, [(0, 1, PERCENT)], fuel="А-92"),
    Rule(2, [(0, 3, PERCENT)], sub="ООО Бета"),
    Rule(5, [(0, 1, PERCENT)]),
]
FAULTY_FINDINGS = [
    "ошибка: правило 0: порог 0: скидка 60.00р не меньше цены 50.00р: цена доходит до 0",
    "ошибка: правило 1: период с 10:00 по 10:00 начинается там, где кончается: "
    "правило не действует",
    "ошибка: правило 2: никогда не применяется: её перекрывает скидка 0",
    "замечание: правило 4: подвида «ООО Бета» нет у вида оплаты «Ведомость +»",
    "ошибка: правило 5: вида оплаты 5 нет среди 3 видов оплаты АЗС: правило не действует",
    "ошибок: 4, предупреждений: 0, замечаний: 1",
]

# Rule files whose rules overlap, with the findings of the check at the
# moment MOMENT and the sales (moment, code, fuel, sub-type, the "№" of the
# finding's rule) at which the module itself is asked which rule it applies.
# Each rule grants the percentage of its "№" in the dialog plus 1, so the
# module's discount names the rule it chose.
MOMENT = "2026-12-14 10:00:00"
OVERLAPS = [
    ("day and night rules share both end minutes",
     [Rule(0, [(0, 1, PERCENT)], fuel="ДТ", begin="6:00:00", end="22:00:00"),
      Rule(0, [(0, 2, PERCENT)], fuel="ДТ", begin="22:00:00", end="6:00:00")],
     ["предупреждение: правило 1: пересекается со скидкой 0 в 06:00 и 22:00 (ежедневно): "
      "там применяется скидка 0",
      "ошибок: 0, предупреждений: 1, замечаний: 0"],
     [("2026-12-14 22:00:30", 0, "ДТ", None, 1), ("2026-12-15 06:00:00", 0, "ДТ", None, 1)]),
    # Sorted by payment position the file reads 2, 1, 0: the dialog shows the
    # two alike rules reversed; the module matches in file order.
    ("file order decides ties where the dialog shows the rules reversed",
     [Rule(2, [(0, 3, PERCENT)], fuel="ДТ", sub="ООО Альфа"),
      Rule(2, [(0, 2, PERCENT)], fuel="ДТ", sub="ООО Альфа"),
      Rule(0, [(0, 1, PERCENT)], fuel="ДТ")],
     ["ошибка: правило 1: никогда не применяется: её перекрывает скидка 2",
      "ошибок: 1, предупреждений: 0, замечаний: 0"],
     [("2026-12-14 10:00:00", 4, "ДТ", "ООО Альфа", 1)]),
    ("a day list date wins over the weekday",
     [Rule(0, [(0, 1, PERCENT)], fuel="ДТ", begin="8:00:00", end="12:00:00"),
      Rule(0, [(0, 2, PERCENT)], fuel="ДТ", begin="11:00:00", end="14:00:00",
           day_list={"08.03": True})],
     ["предупреждение: правило 0: пересекается со скидкой 1 в 11:00–12:00 (08.03): "
      "там применяется скидка 1",
      "предупреждение: правило 1: пересекается со скидкой 0 в 11:00–12:00 (ежедневно): "
      "там применяется скидка 0",
      "ошибок: 0, предупреждений: 2, замечаний: 0"],
     [("2026-03-08 11:30:00", 0, "ДТ", None, 0), ("2026-12-14 12:00:00", 0, "ДТ", None, 1)]),
]

CLEAN = [
    Rule(0, [(20, 2, PERCENT), (40, 3, PERCENT)], begin="6:00:00", end="21:59:00"),
    Rule(0, [(0, 1, MONEY)], begin="22:00:00", end="5:59:00"),
    Rule(2, [(0, 4, PERCENT)], fuel="ДТ", sub="ООО Альфа"),
]


class RuleCheckTest(unittest.TestCase):
    def test_findings_of_the_station_rule_file_exit_1_and_change_nothing(self):
        station = Station(self, CONF, FAULTY)
        before = snapshot(station.dir)
        result = station.run("check")
        self.assertEqual((result.code, result.err), (1, ""), result)
        self.assertEqual(result.lines, FAULTY_FINDINGS)
        self.assertEqual(snapshot(station.dir), before)

    def test_named_file_and_check_in_a_run_give_the_same_findings(self):
        station = Station(self, CONF, CLEAN)
        station.write_rules(FAULTY, file_name="faulty.ini")
        faulty = os.path.join(station.windows, "faulty.ini")
        result = station.run("check", faulty)
        self.assertEqual((result.code, result.lines), (1, FAULTY_FINDINGS), result)
        # Beside a loaded module, whose host data the check then shares.
        result = station.run_script(f"check\ncheck {faulty}\n")
        self.assertEqual(result.lines, ["Замечаний нет"] + FAULTY_FINDINGS, result)
        self.assertEqual(result.code, 1, result)

    def test_clean_list_exits_0_and_says_so(self):
        station = Station(self, CONF, CLEAN)
        self.assertEqual(station.ok("check"), ["Замечаний нет"])

    def test_warnings_and_notes_alone_exit_0(self):
        # Sorted: the disabled rule comes third, the two alike rules change
        # places; the module prefers the earlier of the file (№ 4) except on
        # the date of the other's day list.
        dated = Rule(2, [(0, 4, PERCENT)], fuel="ДТ", sub="ООО Альфа", day_list={"08.03": True})
        station = Station(self, CONF, CLEAN + [dated, Rule(0, [], enabled=False)])
        self.assertEqual(station.ok("check", fake_time=MOMENT), [
            "замечание: правило 2: правило выключено",
            "предупреждение: правило 3: пересекается со скидкой 4 в 00:00–23:59 (ежедневно): "
            "там применяется скидка 4",
            "предупреждение: правило 4: пересекается со скидкой 3 в 00:00–23:59 (08.03): "
            "там применяется скидка 3",
            "ошибок: 0, предупреждений: 2, замечаний: 1",
        ])

    def test_overlaps_name_the_rule_the_module_applies(self):
        for name, rules, findings, sales in OVERLAPS:
            with self.subTest(name):
                station = Station(self, CONF, rules)
                result = station.run("check", fake_time=MOMENT)
                self.assertEqual((result.lines, result.err), (findings, ""), result)
                for moment, code, fuel, sub, loser in sales:
                    args = ["discount", code, fuel, 10] + (["--sub", sub] if sub else [])
                    winner = int(station.value(*args, fake_time=moment)) - 1
                    self.assertNotEqual(winner, loser, moment)
                    line = next(line for line in findings if f"правило {loser}:" in line)
                    self.assertTrue(line.endswith(f"скидка {winner}"), (moment, line))

    def test_rows_of_one_level_name_the_row_the_module_keeps(self):
        rules = [Rule(0, [(10, 2, PERCENT), (0, 1, PERCENT), (10, 3, PERCENT)], fuel="ДТ")]
        station = Station(self, CONF, rules)
        result = station.run("check")
        self.assertEqual(result.lines, [
            "ошибка: правило 0: порог 10: строки 0 и 2 файла одного порога: модуль оставляет "
            "одну строку со значением строки 2",
            "ошибок: 1, предупреждений: 0, замечаний: 0"], result)
        self.assertEqual(station.value("discount", 0, "ДТ", 10), 3)

    def test_missing_file_is_an_error_and_creates_nothing(self):
        station = Station(self, CONF, CLEAN)
        cnf = os.path.join(station.windows, "cnf.INI")
        os.remove(cnf)
        for args in (["check"], ["check", os.path.join(station.dir, "none.ini")]):
            result = station.run(*args)
            self.assertEqual((result.code, result.out), (1, ""), result)
            self.assertIn("does not exist", result.err)
        self.assertEqual(sorted(os.listdir(station.windows)), [])
        self.assertFalse(os.path.exists(os.path.join(station.dir, "none.ini")))

    def test_usage_errors_exit_2(self):
        station = Station(self, CONF, CLEAN)
        result = station.run("check", "a.ini", "b.ini")
        self.assertEqual((result.code, result.out), (2, ""), result)


if __name__ == "__main__":
    main()
