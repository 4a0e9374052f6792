# SPDX-License-Identifier: MIT
"""Cash desks that share one station database on PostgreSQL, for black-box
tests of velnor-host.

A desk is a station directory of its own (station.conf, windows/cnf.INI,
registry.db) whose station.conf names the shared database by URI. The
database is a fresh one on the suite's throwaway server ($VELNOR_TEST_POSTGRES
names the file holding that server's URI; the CTest fixture starts it), or a
server of the test's own, made with scripts/pg-server.sh, when the test stops
and starts it. Without a server the tests fail; none skips.

Each server has an administrator and a desk role (pg-server.sh): a URI here
is the administrator's, and carries the desk role's URI of the same database
as `desk`. Desks run as the desk role; init-db and upgrade-db as the
administrator.

The database is read with the `psql` client.
"""

import dataclasses
import itertools
import os
import shutil
import subprocess
import tempfile
from decimal import Decimal

from station_fixture import COMMAND_TIMEOUT, Result, Station

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PG_SERVER = os.path.join(SOURCE, "scripts", "pg-server.sh")

# The key columns of a bonus table row, lower case as PostgreSQL keeps them.
ROW_KEY = ("smenanum", "vidopl", "subvidopl", "gsm", "porog", "namebonus", "ka")
ROW_VALUES = ("price", "prodanol", "bonusl", "summa")

_names = itertools.count(1)


class Uri(str):
    """An administrator's URI; `desk` is the desk role's URI of the same
    database."""

    def __new__(cls, admin, desk):
        uri = super().__new__(cls, admin)
        uri.desk = desk
        return uri


def _first_line(path):
    """The first line of a file written by the server's start; raises when
    there is none."""
    try:
        with open(path, encoding="utf-8") as f:
            line = f.readline().strip()
    except OSError as e:
        raise RuntimeError(f"cannot read {path} ({e}): the server did not start") from e
    if not line:
        raise RuntimeError(f"{path} is empty: the server did not start")
    return line


def _server_uri(admin, server_dir):
    """The server's URI with its desk role's from pg-server.sh's desk-uri."""
    return Uri(admin, _first_line(os.path.join(server_dir, "desk-uri")))


def suite_server_uri():
    """The URI of the suite's server (its maintenance database "postgres");
    raises when the test is not run through ctest or the server did not
    start."""
    state = os.environ.get("VELNOR_TEST_POSTGRES")
    if not state:
        raise RuntimeError("VELNOR_TEST_POSTGRES is not set: run this test through ctest,"
                           " which starts the PostgreSQL server")
    return _server_uri(_first_line(state), _first_line(state + ".dir"))


def psql(uri, sql, timeout=COMMAND_TIMEOUT):
    """Runs `sql` through psql; its unaligned output lines (fields split by
    tabs). Raises with psql's message when it fails."""
    done = subprocess.run(["psql", uri, "-X", "-v", "ON_ERROR_STOP=1", "-AtF", "\t", "-c", sql],
                          capture_output=True, text=True, encoding="utf-8", timeout=timeout,
                          env={k: v for k, v in os.environ.items() if not k.startswith("PG")})
    if done.returncode != 0:
        raise RuntimeError(f"psql failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout.splitlines()


def with_database(server_uri, name):
    """The URI of database `name` on the server of `server_uri` (with the
    desk role's, when it has one)."""
    def replaced(uri):
        marker = "/postgres?"
        if marker not in uri:
            raise RuntimeError("unexpected server URI form")
        return uri.replace(marker, f"/{name}?", 1)
    if isinstance(server_uri, Uri):
        return Uri(replaced(server_uri), replaced(server_uri.desk))
    return replaced(server_uri)


def fresh_database(test, server_uri=None):
    """A new empty database on the server (the suite's by default), dropped
    when the test ends; its URI (with the server's password, and the desk
    role's URI when the server's has one)."""
    server_uri = server_uri or suite_server_uri()
    name = f"velnor_desks_{os.getpid()}_{next(_names)}"
    psql(server_uri, f"CREATE DATABASE {name} TEMPLATE template0 ENCODING 'UTF8'")

    def drop():
        try:
            psql(server_uri, f"DROP DATABASE IF EXISTS {name} WITH (FORCE)")
        except (RuntimeError, subprocess.TimeoutExpired):
            pass  # a stopped server goes away with its directory
    test.addCleanup(drop)
    return with_database(server_uri, name)


class PgServer:
    """A PostgreSQL server of the tests' own (scripts/pg-server.sh in a fresh
    directory under /tmp, short enough for the socket path), stopped and
    removed by the cleanup `add_cleanup` registers (a test's addCleanup, or
    a class's addClassCleanup to share it among the class's tests)."""

    def __init__(self, add_cleanup):
        self.dir = tempfile.mkdtemp(prefix="velnor-pgd-", dir="/tmp")
        add_cleanup(self._remove)
        self.uri = _server_uri(self._script("start").strip(), self.dir)

    def _script(self, action):
        done = subprocess.run([PG_SERVER, action, self.dir], capture_output=True, text=True,
                              timeout=180)
        if done.returncode != 0:
            raise RuntimeError(f"pg-server.sh {action} failed: {done.stderr.strip()}")
        return done.stdout

    def kill(self):
        """Immediate shutdown: every connection is cut at once."""
        self._script("kill")

    def stop(self):
        """Fast shutdown: sessions are ended, the data stays."""
        self._script("stop")

    def restart(self):
        """Starts the stopped server again on its data, at the same URI."""
        self._script("restart")

    def ensure_running(self):
        """Starts the server again if a test left it down."""
        try:
            psql(self.uri, "SELECT 1", timeout=20)
        except (RuntimeError, subprocess.TimeoutExpired):
            self.restart()

    def _remove(self):
        subprocess.run([PG_SERVER, "stop", self.dir], capture_output=True, timeout=180)
        shutil.rmtree(self.dir, ignore_errors=True)


class DeskStation(Station):
    """A desk: a station directory whose station.conf names the shared
    database `uri` (its desk role's URI when it has one); it has no azs.db of
    its own. The commands that create or change the station tables run as the
    administrator, on the station directory admin/ inside, whose station.conf
    names `uri` itself. `log` names the module's log file (VELNOR_LOG), else
    the module's default place."""

    ADMIN_COMMANDS = ("init-db", "upgrade-db")

    def __init__(self, test, conf, uri, rules=(), parent=None, log=None):
        self.log = log
        self.uri = uri
        super().__init__(test, conf + f"database {getattr(uri, 'desk', uri)}\n", rules,
                         parent=parent)
        self.admin_dir = os.path.join(self.dir, "admin")
        os.mkdir(self.admin_dir)
        with open(os.path.join(self.admin_dir, "station.conf"), "w", encoding="utf-8") as f:
            f.write(conf + f"database {uri}\n")

    def command(self, *args, **kwargs):
        cmd = super().command(*args, **kwargs)
        if args and args[0] in self.ADMIN_COMMANDS:
            cmd[cmd.index(self.dir)] = self.admin_dir
        return cmd

    def create_azs(self, bonus_columns, bonus_check=None):
        pass  # the tables are in the shared database (init-db)

    def env(self):
        env = super().env()
        if self.log:
            env["VELNOR_LOG"] = self.log
        return env

    def start(self, *args, stdin_file=None):
        """velnor-host started in the background; its output goes to files
        (a thousand printed rows would fill a pipe that nobody reads)."""
        return Running(self, self.command(*args), stdin_file)

    def pending_or_live(self):
        """The registry value names that still hold a sale total: live
        records (BS_) and transfers not yet settled (BT_)."""
        return [n for n in self.registry_value_names() if n[:3].upper() in ("BS_", "BT_")]


class Running:
    """One velnor-host process started by DeskStation.start."""

    def __init__(self, station, command, stdin_file=None):
        self.out = tempfile.TemporaryFile(mode="w+", encoding="utf-8")
        self.err = tempfile.TemporaryFile(mode="w+", encoding="utf-8")
        stdin = open(stdin_file, "rb") if stdin_file else subprocess.DEVNULL
        try:
            self.proc = subprocess.Popen(command, stdin=stdin, stdout=self.out, stderr=self.err,
                                         env=station.env())
        finally:
            if stdin_file:
                stdin.close()
        self.result = None

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout=COMMAND_TIMEOUT * 3):
        """The process's Result once it has ended (killed after `timeout`)."""
        if self.result is None:
            try:
                self.proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.out.seek(0)
            self.err.seek(0)
            self.result = Result(subprocess.CompletedProcess(
                self.proc.args, self.proc.returncode, self.out.read(), self.err.read()))
            self.out.close()
            self.err.close()
        return self.result


def wait_all(processes):
    return [p.wait() for p in processes]


@dataclasses.dataclass(frozen=True)
class BonusRow:
    key: tuple     # ROW_KEY values: integers and text, Porog a Decimal
    values: tuple  # ROW_VALUES as Decimals: exactly what the server holds


def bonus_rows(uri, shift=None):
    """The bonus table's rows in insertion order, of one shift or all. The
    server writes a float in its shortest text that reads back exactly, so
    Decimal(text) equals the stored value wherever that value has a short
    decimal form (the halves the tests sell); NUMERIC columns as stored."""
    where = "" if shift is None else f" WHERE smenanum = {int(shift)}"
    columns = ", ".join(ROW_KEY + ROW_VALUES)
    rows = []
    for line in psql(uri, f"SELECT {columns} FROM bonustable{where} ORDER BY id"):
        fields = line.split("\t")
        key = (int(fields[0]), int(fields[1]), fields[2], fields[3], Decimal(fields[4]),
               fields[5], int(fields[6]))
        rows.append(BonusRow(key, tuple(Decimal(v) for v in fields[7:])))
    return rows


class PsqlSession:
    """One open psql session (a millisecond a question, against a new
    connection's tens), ended when the test ends at the latest."""

    def __init__(self, test, uri):
        self.proc = subprocess.Popen(["psql", uri, "-X", "-Atq", "-v", "ON_ERROR_STOP=1"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                     env={k: v for k, v in os.environ.items()
                                          if not k.startswith("PG")})
        test.addCleanup(self.close)

    def ask(self, sql):
        """The first line of the answer to `sql` (one statement)."""
        self.proc.stdin.write(sql + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("the psql session ended")
        return line.strip()

    def close(self):
        """Ends the session (before its server goes down, so it reports nothing)."""
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
            try:
                self.proc.wait(timeout=COMMAND_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


# The advisory lock a desk's close holds while it writes the bonus table.
BONUS_TABLE_WRITERS_LOCK = 0x564C4E374254424C


class TableHolder(PsqlSession):
    """A session that holds the bonus table for writing, as a desk's close
    does, until it is closed or its server goes away: a close started
    meanwhile moves its totals into pending values and then waits."""

    def __init__(self, test, uri):
        super().__init__(test, uri)
        self.ask(f"SELECT pg_advisory_lock({BONUS_TABLE_WRITERS_LOCK}), 1;")


class RowCounter(PsqlSession):
    """The number of bonus table rows, asked again and again to catch a
    transfer part-way."""

    def count(self):
        return int(self.ask("SELECT count(*) FROM bonustable;"))
