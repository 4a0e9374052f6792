#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Wall time of a final shift close (velnor-host close-shift N --final) of
RECORDS sale totals per desk, on the station database of each kind:

  sqlite x1    one desk, its own azs.db
  sqlite x3    three desks, each its own azs.db, closing at once
  postgres x1  one desk on a PostgreSQL station database
  postgres x3  three desks sharing one PostgreSQL database, closing at once

and, as the floor under each, the close of an empty shift (process start,
module load, the database opened). Each case runs RUNS times on fresh copies
of its seeded desks (and a fresh database); prints the median and the
minimum. The PostgreSQL server is a throwaway one (scripts/pg-server.sh,
fsync on) in a directory under /tmp, where the SQLite desks live too.

    bench/desks_close.py BUILD_DIR [RECORDS] [RUNS]     (default 1000 3)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONF = "payment 0 Наличные\nfuel А-92 50\n"
SHIFT = 1


def host_env():
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "VELNOR_STATION", "VELNOR_WINDIR",
                        "VELNOR_REGISTRY", "VELNOR_DB_AZS")}
    env["TZ"] = "UTC"
    return env


class Bench:
    def __init__(self, build, root):
        self.host = os.path.join(build, "station", "velnor-host")
        self.root = root
        self.env = host_env()
        self.count = 0

    def velnor(self, station, *args, stdin=None):
        subprocess.run([self.host, "--station", station] + [str(a) for a in args], input=stdin,
                       check=True, stdout=subprocess.DEVNULL, env=self.env, text=True)

    def new_dir(self, name):
        self.count += 1
        path = os.path.join(self.root, f"{name}-{self.count}")
        os.makedirs(os.path.join(path, "windows"))
        return path

    def seeded_desk(self, desk, records, database=None):
        """A station holding `records` sale totals (one sale each; desk d
        sells d + 1 litres, so no two desks' totals are alike)."""
        station = self.new_dir(f"seed{desk}")
        with open(os.path.join(station, "station.conf"), "w", encoding="utf-8") as f:
            f.write(CONF + (f"database {database}\n" if database else ""))
        if not database:
            self.velnor(station, "init-db")
        litres = desk + 1
        lines = "".join(f"sale 0 А-92 {litres} {litres} {50 * litres - 25 * (r % 2)} --sub S{r:04d}\n"
                        for r in range(records))
        self.velnor(station, "run", "-", stdin=lines)
        return station

    def copy(self, station, database=None):
        """A fresh copy of a seeded desk, on `database` when given."""
        copy = self.new_dir("desk")
        shutil.copytree(station, copy, dirs_exist_ok=True)
        if database:
            with open(os.path.join(copy, "station.conf"), "w", encoding="utf-8") as f:
                f.write(CONF + f"database {database}\n")
        return copy

    def close_at_once(self, stations):
        """Seconds from starting the final closes of `stations` together to
        the end of the last."""
        start = time.perf_counter()
        procs = [subprocess.Popen([self.host, "--station", s, "close-shift", str(SHIFT), "--final"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  env=self.env) for s in stations]
        for proc in procs:
            _, err = proc.communicate()
            if proc.returncode != 0:
                sys.exit(f"a close failed: {err.decode(errors='replace')}")
        return time.perf_counter() - start


class Server:
    def __init__(self, root):
        self.dir = os.path.join(root, "pg")
        self.script = os.path.join(SOURCE, "scripts", "pg-server.sh")
        self.uri = subprocess.run([self.script, "start", self.dir], check=True,
                                  capture_output=True, text=True).stdout.strip()
        self.databases = 0

    def fresh_database(self, bench, station):
        """A new database with the station tables (init-db through `station`)."""
        self.databases += 1
        name = f"bench_{self.databases}"
        subprocess.run(["psql", self.uri, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-c",
                        f"CREATE DATABASE {name}"], check=True)
        uri = self.uri.replace("/postgres?", f"/{name}?", 1)
        with open(os.path.join(station, "station.conf"), "w", encoding="utf-8") as f:
            f.write(CONF + f"database {uri}\n")
        bench.velnor(station, "init-db")
        return uri

    def stop(self):
        subprocess.run([self.script, "stop", self.dir], capture_output=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    # A short path: the server's socket lives in it.
    root = tempfile.mkdtemp(prefix="velnor-bench-", dir="/tmp")
    os.chmod(root, 0o711)  # the server's own user reaches its directory inside
    server = None
    try:
        bench = Bench(build, root)
        server = Server(root)
        print(f"final close of {records} sale totals per desk, {runs} runs each;"
              " wall time of all the desks' closes together", flush=True)
        for kind in ("sqlite", "postgres"):
            for desks in (1, 3):
                seeds = {True: None, False: None}
                times = {True: [], False: []}  # empty shift / seeded
                for _ in range(runs):
                    for empty in (True, False):
                        if kind == "postgres":
                            database = server.fresh_database(bench, bench.new_dir("init"))
                        else:
                            database = None
                        if seeds[empty] is None:
                            seeds[empty] = [bench.seeded_desk(d, 0 if empty else records,
                                                              database)
                                            for d in range(desks)]
                        # A SQLite desk's copy brings its own azs.db, as init-db made it.
                        stations = [bench.copy(s, database) for s in seeds[empty]]
                        times[empty].append(bench.close_at_once(stations))
                for empty in (True, False):
                    label = f"{kind} x{desks}" + (" empty shift" if empty else
                                                  f" {desks} x {records}")
                    print(f"  {label:<30} median {statistics.median(times[empty]):7.3f} s"
                          f"   min {min(times[empty]):7.3f} s")
    finally:
        if server:
            server.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
