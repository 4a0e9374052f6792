# SPDX-License-Identifier: MIT
"""A staged rule configuration (NewBonus.ini beside cnf.INI, "IsUpdate"=1 in
cnf.INI) put in force by the final close of a shift."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import PERCENT, Rule, Station, main, read_ini

CONF = "payment 0 Наличные\npayment 2 Товарные карты\nfuel А-92 50\n"
CURRENT = [Rule(0, [(0, 5, PERCENT)], fuel="А-92"), Rule(1, [(0, 4, PERCENT)])]
STAGED = [Rule(0, [(0, 8, PERCENT)], fuel="А-92")]


class StagedRulesTest(unittest.TestCase):
    def setUp(self):
        self.station = Station(self, CONF, CURRENT, main_extra=[("IsUpdate", 1)])
        self.station.write_rules(STAGED, file_name="NewBonus.ini")
        self.cnf = os.path.join(self.station.windows, "cnf.INI")

    def discounts(self):
        return [self.station.value("discount", code, "А-92", 10) for code in (0, 2)]

    def test_final_close_puts_staged_rules_in_force(self):
        self.assertEqual(self.discounts(), [5, 4])

        # Only a final close applies the staged file.
        self.station.ok("close-shift", 3)
        self.assertEqual(self.discounts(), [5, 4])
        self.assertEqual(read_ini(self.cnf)["discount_main"]["isupdate"], "1")

        self.station.ok("close-shift", 3, "--final")
        ini = read_ini(self.cnf)
        self.assertEqual(ini["discount_main"]["isupdate"], "0")
        self.assertEqual(ini["discount_main"]["dsccount"], "1")
        self.assertEqual(ini["discount_0"]["dscgsm"], "А-92")
        self.assertEqual(ini["discount_0"]["dscvalue0"], "8")
        self.assertEqual(self.discounts(), [8, 0])

        # The flag is cleared: a later final close leaves cnf.INI alone.
        self.station.write_rules([Rule(0, [(0, 9, PERCENT)])], file_name="NewBonus.ini")
        self.station.ok("close-shift", 4, "--final")
        self.assertEqual(self.discounts(), [8, 0])

    def test_rules_reloaded_within_one_module_load(self):
        result = self.station.run_script(
            "discount 0 А-92 10\nclose-shift 3 --final\ndiscount 0 А-92 10\n")
        self.assertEqual((result.code, result.err), (0, ""), result)
        self.assertEqual(result.lines[0], "5")
        self.assertEqual(result.lines[-1], "8")

    def test_missing_staged_file_keeps_the_rules_in_force(self):
        # Loading a missing file would create it empty and wipe the rules: the
        # close keeps cnf.INI and its mark, says why, and a later final close
        # that finds the file applies it.
        staged = os.path.join(self.station.windows, "NewBonus.ini")
        os.remove(staged)
        with open(self.cnf, "rb") as f:
            before = f.read()
        result = self.station.run("close-shift", 3, "--final")
        self.assertEqual(result.code, 0, result)
        self.assertIn("NewBonus.ini не найден", result.err)
        self.assertFalse(os.path.exists(staged))
        with open(self.cnf, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(self.discounts(), [5, 4])

        self.station.write_rules(STAGED, file_name="NewBonus.ini")
        self.station.ok("close-shift", 4, "--final")
        self.assertEqual(self.discounts(), [8, 0])

    def test_copy_from_a_missing_source_keeps_the_destination(self):
        missing = os.path.join(self.station.windows, "missing.ini")
        with open(self.cnf, "rb") as f:
            before = f.read()
        result = self.station.run("copy-cnf", missing, self.cnf)
        self.assertEqual(result.code, 1, result)
        self.assertIn(missing + " does not exist or is no file", result.err)
        self.assertIn(self.cnf + " is left as it is", result.err)
        self.assertFalse(os.path.exists(missing))
        with open(self.cnf, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(self.discounts(), [5, 4])


if __name__ == "__main__":
    main()
