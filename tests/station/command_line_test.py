# SPDX-License-Identifier: MIT
"""velnor-host's commands as the command line and `run` files reach them: a
usage error stops a command before the module loads, and a `run` file refuses
the commands that cannot run on its loaded station, reports each with its
place and goes on with the next line."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_fixture import PERCENT, Rule, Station, main, rule_file_text, snapshot

CONF = """payment 0 Наличные
payment 4 Ведомость +
fuel А-92 50
"""
RULES = [Rule(0, [(0, 3, PERCENT)])]
NOT_CP1251 = "Character U+1F600 at byte 0 has no Windows-1251 form"


class UsageErrorTest(unittest.TestCase):
    def test_a_usage_error_leaves_the_station_as_it_was(self):
        # Loading the module would make the missing cnf.INI and the registry
        # store; no command with a usage error gets that far.
        station = Station(self, CONF)
        os.remove(os.path.join(station.windows, "cnf.INI"))
        before = snapshot(station.dir)
        cases = [
            (["frob"], "unknown command 'frob'"),
            (["init", "x"], "init: wrong number of arguments (see --help)"),
            (["totals", "--final"], "totals: unknown option --final"),
            (["discount", 300, "А-92", 10],
             "CODE 300 does not fit the Byte code of this export; --wide calls the "
             "Integer-code one"),
            (["price", 0, "А-92", 10, "--own-arg", 256], "--own-arg 256 is outside 0..255"),
            (["litres", 0, "А-92", "много"], "AMOUNT 'много' is not a number"),
            (["sale", 0, "А-92", 10, 10, 500, "--sub", "😀"], f"--sub: {NOT_CP1251}"),
            (["close-shift", "завтра"], "SHIFT 'завтра' is not an integer"),
            (["copy-cnf", "😀.ini", "cnf.INI"], f"SOURCE: {NOT_CP1251}"),
            (["config", "a.ini"], "config: give both CURRENT and NEW, or neither"),
            (["config", "a.ini", "😀.ini"], f"NEW: {NOT_CP1251}"),
            (["check", "😀.ini"], f"FILE: {NOT_CP1251}"),
            (["forecast", "sales.csv", "--chart"], "--chart needs a value"),
            (["run"], "run: wrong number of arguments (see --help)"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = station.run(*args)
                self.assertEqual((result.code, result.out), (2, ""), result)
                self.assertEqual(result.err, f"velnor-host: {message}\n")
                self.assertEqual(snapshot(station.dir), before)


class RunFileTest(unittest.TestCase):
    def test_commands_refused_inside_run_and_the_lines_after_them(self):
        station = Station(self, CONF, RULES)
        path = os.path.join(station.dir, "lines.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("init\n"
                    "demo\n"
                    "discount 0 А-92 10\n"
                    f"run {path}\n"
                    "init-db\n"
                    "check\n")
        before = snapshot(station.dir)
        result = station.run("run", path)
        self.assertEqual(result.code, 1, result)
        self.assertEqual(result.lines, ["1", "3", "Замечаний нет"])
        self.assertEqual(result.err.splitlines(), [
            f"velnor-host: {path}:2: 'demo' cannot be used inside run",
            f"velnor-host: {path}:4: 'run' cannot be used inside run",
            f"velnor-host: {path}:5: init-db creates the station database and cannot run on "
            "a loaded station",
        ])
        # Nothing the refused lines would have made (a demo station, a new
        # station database) and no file changed but the registry store the
        # session keeps.
        registry = os.path.join(station.dir, "registry.db")
        after = snapshot(station.dir)
        self.assertEqual({k: v for k, v in after.items() if not k.startswith(registry)}, before)

    def test_init_inside_run_reloads_the_rules(self):
        # The first init reports the session's own Init; a later one runs
        # Init again and sees the rule file as it is then.
        station = Station(self, CONF, RULES)
        station.write_windows_file("two.ini", rule_file_text(RULES + [Rule(1, [(0, 5, PERCENT)])]))
        two = os.path.join(station.windows, "two.ini")
        cnf = os.path.join(station.windows, "cnf.INI")
        result = station.run_script(f"init\ncopy-cnf {two} {cnf}\ninit\n")
        self.assertEqual((result.code, result.lines, result.err), (0, ["1", "2"], ""), result)


if __name__ == "__main__":
    main()
