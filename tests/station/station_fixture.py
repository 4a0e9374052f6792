# SPDX-License-Identifier: MIT
"""A throw-away station for black-box tests of velnor-host.

Each test builds its own station directory (station.conf, windows/cnf.INI in
CP1251, azs.db with the host tables), runs velnor-host on it as a separate
process and reads what the module left behind: registry.db (the sale totals)
and the BonusTable of azs.db.

The test scripts are started as `python3 X_test.py --velnor-host PATH`;
$VELNOR_HOST stands in for the option when a script is run by hand.
"""

import argparse
import ctypes.util
import dataclasses
import functools
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unittest
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP, localcontext
from fractions import Fraction

HOST = os.environ.get("VELNOR_HOST", "")

ALL = "ВСЕ"  # the wildcard of a rule's fuel grade and sub-type

# Row types of a rule's threshold table.
LITRE, PERCENT, MONEY = 0, 1, 2

# Weekday bits of a rule's day set.
MON, TUE, WED, THU, FRI, SAT, SUN = 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40
EVERY_DAY = 255

BONUS_COLUMNS = {
    "SmenaNum": "INTEGER", "VidOpl": "INTEGER", "SubVidOpl": "TEXT", "GSM": "TEXT",
    "Porog": "REAL", "NameBonus": "TEXT", "KA": "INTEGER", "Price": "REAL",
    "ProdanoL": "REAL", "BonusL": "REAL", "Summa": "REAL",
}
# The column of a transfer's identity, which tables made by an older host
# lack (BONUS_COLUMNS is such a table).
TRANSFER_ID = "TransferId"

# Dropped from velnor-host's environment: no display, so module message boxes
# go to stderr; no station files chosen by the caller's environment.
_DROPPED_ENV = ("DISPLAY", "WAYLAND_DISPLAY", "VELNOR_STATION", "VELNOR_WINDIR",
                "VELNOR_REGISTRY", "VELNOR_DB_AZS")
COMMAND_TIMEOUT = 60


@dataclasses.dataclass
class Rule:
    """One rule of a rule file. `payment` is a position in the host payment
    list; rows are (level, value, type)."""
    payment: int
    rows: list  # a value given as text is written verbatim
    fuel: str = ALL
    sub: str = ALL
    begin: str = "0:00:00"
    end: str = "23:59:00"
    days: int = EVERY_DAY
    enabled: bool = True
    day_list: dict = None  # DateKey ("08.03") -> ticked; None: no day list section


@functools.cache
def _sanitized_host():
    """Whether velnor-host is built with AddressSanitizer."""
    with open(HOST, "rb") as f:
        return b"__asan_init" in f.read()


def _number(value):
    """A number as the rule file writes it; a text is taken as written."""
    return value if isinstance(value, str) else format(value, ".15g")


def rule_file_text(rules, main_extra=()):
    """The text of a current-format rule file holding `rules`; `main_extra`
    adds (key, value) pairs to DISCOUNT_MAIN."""
    lines = ["[DISCOUNT_MAIN]", f"DscCount={len(rules)}", "Version=2"]
    lines += [f"{key}={value}" for key, value in main_extra]
    for i, rule in enumerate(rules):
        lines += ["", f"[DISCOUNT_{i}]", f"DscCount={len(rule.rows)}",
                  f"DscPayment={rule.payment}", f"DscGsm={rule.fuel}",
                  f"DscParams0={rule.sub}", f"DscBegTime={rule.begin}",
                  f"DscEndTime={rule.end}", f"DscDays={rule.days}",
                  f"DscEnabled={1 if rule.enabled else 0}"]
        for j, (level, value, kind) in enumerate(rule.rows):
            lines += [f"DscLevel{j}={_number(level)}", f"DscValue{j}={_number(value)}",
                      f"DscType{j}={kind}"]
        if rule.day_list is not None:
            lines.append("DayListEnabled=1")
            lines += ["", f"[DISCOUNT_{i}_Days]"]
            lines += [f"{key}={1 if on else 0}" for key, on in rule.day_list.items()]
    return "\r\n".join(lines) + "\r\n"


def read_ini(path):
    """A CP1251 INI file as {section: {key: value}}, names folded to lower
    case and trimmed; the first occurrence of a key wins."""
    sections = {}
    current = None
    with open(path, encoding="cp1251") as f:
        for raw in f.read().splitlines():
            line = raw.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].strip().lower(), {})
            elif current is not None and "=" in line:
                key, value = line.split("=", 1)
                current.setdefault(key.strip().lower(), value)
    return sections


class Result:
    def __init__(self, completed):
        self.code = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr

    @property
    def lines(self):
        return self.out.splitlines()

    def __repr__(self):
        return f"exit {self.code}\n--- stdout\n{self.out}--- stderr\n{self.err}"


class Station:
    """A station directory in a fresh temporary directory, removed when the
    test ends."""

    def __init__(self, test, conf, rules=(), main_extra=(), bonus_columns=None,
                 bonus_check=None, parent=None):
        """`parent` is the directory to make the station in (default: the
        system's temporary directory)."""
        self.test = test
        self.dir = tempfile.mkdtemp(prefix="velnor-station-", dir=parent)
        test.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.windows = os.path.join(self.dir, "windows")
        os.mkdir(self.windows)
        self.write_conf(conf)
        self.write_rules(rules, main_extra=main_extra)
        self.create_azs(bonus_columns or list(BONUS_COLUMNS), bonus_check)

    # --- building the station

    def write_conf(self, text):
        with open(os.path.join(self.dir, "station.conf"), "w", encoding="utf-8") as f:
            f.write(text)

    def write_rules(self, rules, file_name="cnf.INI", main_extra=()):
        self.write_windows_file(file_name, rule_file_text(list(rules), main_extra))

    def write_windows_file(self, file_name, text):
        with open(os.path.join(self.windows, file_name), "w", encoding="cp1251",
                  newline="") as f:
            f.write(text)

    def create_azs(self, bonus_columns, bonus_check=None):
        """The host tables; `bonus_check` adds a CHECK constraint to BonusTable."""
        with sqlite3.connect(os.path.join(self.dir, "azs.db")) as db:
            db.execute("CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka REAL,"
                       " VidOplat INTEGER)")
            db.execute("CREATE TABLE vdContractor(Name TEXT, IsDelete INTEGER,"
                       " VidOplat INTEGER)")
            types = {**BONUS_COLUMNS, TRANSFER_ID: "TEXT UNIQUE"}
            columns = ", ".join(f"{c} {types[c]}" for c in bonus_columns)
            if bonus_check:
                columns += f", CHECK ({bonus_check})"
            db.execute(f"CREATE TABLE BonusTable({columns})")
        db.close()

    def copy(self):
        """A new station beside this one holding a copy of its directory as it
        is now (no velnor-host may be running on it); removed when the test
        ends."""
        other = Station.__new__(Station)
        other.test = self.test
        other.dir = tempfile.mkdtemp(prefix="velnor-station-",
                                     dir=os.path.dirname(self.dir))
        self.test.addCleanup(shutil.rmtree, other.dir, ignore_errors=True)
        shutil.copytree(self.dir, other.dir, dirs_exist_ok=True)
        other.windows = os.path.join(other.dir, "windows")
        return other

    # --- running velnor-host

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in _DROPPED_ENV}
        env["TZ"] = "UTC"
        if _sanitized_host():
            # libfaketime comes in through LD_PRELOAD, ahead of the sanitizer
            # runtime, which would refuse to start. libgomp (which Qt brings
            # into Velnor7.so) is pinned the same way: unloading the module
            # would otherwise unmap its one start-up allocation, and the leak
            # check would report it at every exit.
            options = env.get("ASAN_OPTIONS", "")
            env["ASAN_OPTIONS"] = (options + ":" if options else "") + \
                "verify_asan_link_order=0"
            gomp = ctypes.util.find_library("gomp")
            if gomp:
                preload = env.get("LD_PRELOAD", "")
                env["LD_PRELOAD"] = gomp + (":" + preload if preload else "")
        return env

    def command(self, *args, exact=False, fake_time=None):
        cmd = [HOST, "--station", self.dir]
        if exact:
            cmd.append("--exact")
        cmd += [str(a) for a in args]
        if fake_time:
            cmd = ["faketime", fake_time] + cmd
        return cmd

    def run(self, *args, exact=False, fake_time=None, stdin=None, environ=None):
        """`environ`: variables to set for this run, None to remove one."""
        env = self.env()
        for name, value in (environ or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        completed = subprocess.run(
            self.command(*args, exact=exact, fake_time=fake_time), input=stdin,
            capture_output=True, text=True, encoding="utf-8",
            env=env, timeout=COMMAND_TIMEOUT)
        return Result(completed)

    def ok(self, *args, **kwargs):
        """Runs a command that must succeed without any message; its stdout lines."""
        result = self.run(*args, **kwargs)
        self.test.assertEqual(result.code, 0, result)
        self.test.assertEqual(result.err, "", result)
        return result.lines

    def value(self, *args, **kwargs):
        """Runs a query that must print exactly one number, and returns it."""
        lines = self.ok(*args, **kwargs)
        self.test.assertEqual(len(lines), 1, lines)
        return float(lines[0])

    def run_script(self, text, **kwargs):
        return self.run("run", "-", stdin=text, **kwargs)

    # --- reading what the module left

    def registry_value_names(self):
        """Every value name in registry.db, of any key and any kind, in the
        order the values were created."""
        path = os.path.join(self.dir, "registry.db")
        if not os.path.exists(path):
            return []
        db = sqlite3.connect(path)
        try:
            return [bytes(name).decode("cp1251") for (name,) in
                    db.execute("SELECT name FROM registry_values ORDER BY id")]
        finally:
            db.close()

    def registry_totals(self):
        """The sale total records in registry.db: {stem: (A, B, C)}, the stem
        being the value name without its final letter. A record that lacks
        one of its values gets None there."""
        path = os.path.join(self.dir, "registry.db")
        if not os.path.exists(path):
            return {}
        values = {}
        db = sqlite3.connect(path)
        try:
            for name, kind, data in db.execute(
                    "SELECT name, type, data FROM registry_values ORDER BY id"):
                name = bytes(name).decode("cp1251")
                if not name.startswith("BS_"):
                    continue
                self.test.assertEqual((kind, len(data)), (3, 8), name)
                values[name] = struct.unpack("<d", bytes(data))[0]
        finally:
            db.close()
        totals = {}
        for name in values:
            stem = name[:-1]
            if stem not in totals:
                totals[stem] = tuple(values.get(stem + s) for s in "ABC")
        return totals

    def assert_totals(self, expected, places=9):
        """The registry holds exactly the records of `expected` ({stem: (A,
        B, C)}), each value equal to `places` decimals."""
        totals = self.registry_totals()
        self.test.assertEqual(set(totals), set(expected))
        for stem, values in expected.items():
            for got, want in zip(totals[stem], values):
                self.test.assertIsNotNone(got, stem)
                self.test.assertAlmostEqual(got, want, places=places, msg=stem)

    def bonus_rows(self, shift=None):
        """BonusTable rows (dicts) in insertion order, of one shift or all."""
        db = sqlite3.connect(os.path.join(self.dir, "azs.db"))
        db.row_factory = sqlite3.Row
        try:
            if shift is None:
                rows = db.execute("SELECT * FROM BonusTable ORDER BY rowid")
            else:
                rows = db.execute("SELECT * FROM BonusTable WHERE SmenaNum = ?"
                                  " ORDER BY rowid", (shift,))
            return [dict(r) for r in rows]
        finally:
            db.close()


def snapshot(directory):
    """Every file under `directory` with its bytes and modification time, to
    show that a command changed nothing."""
    files = {}
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[path] = (f.read(), os.stat(path).st_mtime_ns)
    return files


def record_stem(code, fuel, level, text, ka=False, sub=None):
    """The name of a sale total record without its final letter."""
    parts = [f"BS_{code}"] + ([sub] if sub else []) + [fuel, _number(level), text,
                                                      "True" if ka else "False"]
    return "_".join(parts) + "_"


def discount_litres(base_price, volume, amount):
    """The litres a discount was worth at the base price; none when the sale
    paid the base price (to a hundredth of money or of a litre)."""
    if abs(base_price * volume - amount) < 0.01 or abs(amount / base_price - volume) < 0.01:
        return 0.0
    return (base_price * volume - amount) / base_price


def parse_totals(lines):
    """`velnor-host totals` output as {stem: (A, B, C)}; a stem may hold blanks."""
    totals = {}
    for line in lines:
        stem, a, b, c = line.rsplit(" ", 3)
        totals[stem] = (float(a), float(b), float(c))
    return totals


# --- the runtime's number text, for checking printed results

def extended(value):
    """The 80-bit extended value nearest to a rational (64-bit significand,
    halves to even)."""
    value = Fraction(value)
    if value == 0:
        return value
    sign = -1 if value < 0 else 1
    value = abs(value)
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    if Fraction(2) ** exponent > value:
        exponent -= 1
    scale = Fraction(2) ** (63 - exponent)
    scaled = value * scale
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2):
        whole += 1
    return sign * whole / scale


def general_text(value, precision=15):
    """FloatToStr's text of a rational in the plain (non-exponent) range: 18
    correctly rounded significant digits (more when `precision` asks for
    more), then rounded half up to `precision`, trailing zeros dropped."""
    with localcontext() as ctx:
        ctx.prec = 80
        exact = Decimal(value.numerator) / Decimal(value.denominator)
        first = Decimal(1).scaleb(exact.adjusted() + 1 - max(18, precision))
        exact = exact.quantize(first, rounding=ROUND_HALF_EVEN)
        final = Decimal(1).scaleb(exact.adjusted() + 1 - precision)
        exact = exact.quantize(final, rounding=ROUND_HALF_UP)
    text = format(exact, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def main():
    global HOST
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--velnor-host", default=HOST)
    args, rest = parser.parse_known_args()
    HOST = os.path.abspath(args.velnor_host) if args.velnor_host else ""
    if not HOST or not os.access(HOST, os.X_OK):
        sys.exit("usage: %s --velnor-host PATH [unittest options]" % sys.argv[0])
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)
