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
    "предупреждение: правило 2: пересекается с правилом 0: там, где действуют оба, "
    "применяется правило 0",
    "замечание: правило 4: подвида «ООО Бета» нет у вида оплаты «Ведомость +»",
    "ошибка: правило 5: вида оплаты 5 нет среди 3 видов оплаты АЗС: правило не действует",
    "ошибок: 3, предупреждений: 1, замечаний: 1",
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
        # Sorted: the disabled rule comes third, the two alike rules change places.
        station = Station(self, CONF, CLEAN + [CLEAN[2], Rule(0, [], enabled=False)])
        self.assertEqual(station.ok("check"), [
            "замечание: правило 2: правило выключено",
            "предупреждение: правило 4: пересекается с правилом 3: там, где действуют оба, "
            "применяется правило 3",
            "ошибок: 0, предупреждений: 1, замечаний: 1",
        ])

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
