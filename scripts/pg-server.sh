#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A throwaway PostgreSQL server for the tests and the multi-desk demo.
#
#   scripts/pg-server.sh start DIR   creates a cluster in DIR (which must not
#                                    exist or be empty), starts it and prints
#                                    its URI on stdout (also kept in DIR/uri);
#                                    the desk role's URI goes to DIR/desk-uri
#   scripts/pg-server.sh stop DIR    stops it (fast shutdown); the data stays
#   scripts/pg-server.sh kill DIR    stops it at once (immediate shutdown)
#   scripts/pg-server.sh restart DIR starts a server that stop or kill ended
#                                    again on its data and prints its URI,
#                                    the same as before (DIR/desk-uri stays)
#
# The server listens on a Unix socket in DIR only (no TCP), with the WAL that
# logical replication reads and workers enough for an office subscribed to a
# few stations, each subscription copying its tables at first. Its administrator,
# "velnor", owns what it creates; the cash desks log in as "velnor_desk",
# which owns nothing (velnor-host init-db and upgrade-db give it a desk's
# rights on the station tables). Each role has a password made up at start
# (scram-sha-256), and the URIs (mode 600) are the only way in. Both name the
# maintenance database "postgres": another database is the same URI with its
# name there. Started as root, the cluster belongs to the "postgres" system
# user, as PostgreSQL refuses to run as root.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop|kill|restart DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action=$1
dir=$2

bindir=$(pg_config --bindir 2>/dev/null || true)
if [ ! -x "$bindir/initdb" ]; then
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
fi
if [ ! -x "$bindir/initdb" ]; then
  echo "$0: PostgreSQL's server programs are not installed (run scripts/install-deps.sh)" >&2
  exit 1
fi

# Runs a server program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid postgres --regid postgres --init-groups --reset-env -- "$@"
  else
    "$@"
  fi
}

# A password of URI-safe characters.
new_password() { head -c 18 /dev/urandom | base64 | tr '+/' '-_'; }

# Starts the cluster in $dir, listening on its socket only.
start_server() {
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=on -c wal_level=logical \
        -c max_logical_replication_workers=8 -c max_worker_processes=16" \
    start >/dev/null || {
    cat "$dir/server.log" >&2 || true
    echo "$0: the server did not start" >&2
    exit 1
  }
}

case $action in
start)
  if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
    echo "$0: $dir is not empty" >&2
    exit 1
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # The socket path must fit sun_path (107 bytes).
  if [ ${#dir} -gt 80 ]; then
    echo "$0: $dir is too long a path for the server's socket" >&2
    exit 1
  fi
  password=$(new_password)
  umask 077
  printf '%s\n' "$password" >"$dir/password"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$dir" "$dir/password"
  fi
  as_owner "$bindir/initdb" -D "$dir/data" -U velnor --pwfile="$dir/password" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    echo "$0: initdb failed" >&2
    exit 1
  }
  rm -f "$dir/password"
  start_server
  # The desk's password reaches the server on psql's input, never on a
  # command line; the session logs no statement text, even of an error.
  desk_password=$(new_password)
  printf "SET log_min_error_statement = panic;\nCREATE ROLE velnor_desk LOGIN PASSWORD '%s';\n" \
    "$desk_password" |
    PGPASSWORD=$password "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -v VERBOSITY=terse \
      "host=$dir user=velnor dbname=postgres" >/dev/null ||
    { echo "$0: cannot create the role velnor_desk" >&2; exit 1; }
  uri="postgresql://velnor:$password@/postgres?host=$dir"
  printf '%s\n' "$uri" >"$dir/uri"
  printf '%s\n' "postgresql://velnor_desk:$desk_password@/postgres?host=$dir" >"$dir/desk-uri"
  chmod 600 "$dir/uri" "$dir/desk-uri"
  printf '%s\n' "$uri"
  ;;
restart)
  [ -d "$dir/data" ] || { echo "$0: no server in $dir" >&2; exit 1; }
  dir=$(cd "$dir" && pwd)
  start_server
  cat "$dir/uri"
  ;;
stop | kill)
  [ -d "$dir/data" ] || { echo "$0: no server in $dir" >&2; exit 1; }
  mode=fast
  [ "$action" = kill ] && mode=immediate
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m "$mode" -w stop >/dev/null
  ;;
*)
  usage
  ;;
esac
