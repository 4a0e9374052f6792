#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The test suite's PostgreSQL server (a CTest fixture):
#   server_fixture.sh start STATE   starts a throwaway server in a fresh
#                                   directory under /tmp (short enough for the
#                                   socket path) and writes its URI to STATE
#                                   and the directory to STATE.dir (there
#                                   the desk role's URI is in desk-uri)
#   server_fixture.sh stop STATE    stops it and removes its directory
# A start that fails fails the tests that need the server; none of them skips.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server="$here/../../scripts/pg-server.sh"
[ $# -eq 2 ] || { echo "usage: $0 start|stop STATE" >&2; exit 2; }
state=$2

stop() {
  [ -f "$state.dir" ] || return 0
  local dir
  dir=$(cat "$state.dir")
  "$server" stop "$dir" 2>/dev/null || true
  rm -rf "$dir"
  rm -f "$state" "$state.dir"
}

case $1 in
start)
  stop  # a server a killed run left behind
  dir=$(mktemp -d /tmp/velnor-pg-XXXXXX)
  printf '%s\n' "$dir" >"$state.dir"
  "$server" start "$dir" >"$state.new"
  mv "$state.new" "$state"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|stop STATE" >&2
  exit 2
  ;;
esac
