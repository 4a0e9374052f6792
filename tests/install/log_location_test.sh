#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where an installed velnor-host logs: `cmake --install` of a finished build
# into a temporary prefix, then the installed velnor-host run by a user who
# cannot write its bin directory (root runs it as nobody with setpriv: root
# ignores directory modes). `config` without a display writes one entry to
# the module's log, so each run shows where the log went:
#   - bin not writable: $XDG_STATE_HOME/velnor7/velnor-host.LOG (mode 0700
#     directory), and without XDG_STATE_HOME ~/.local/state/velnor7/;
#   - VELNOR_LOG set: that file;
#   - bin writable: velnor-host.LOG beside the program;
#   - no place writable: one message on stderr, the command's own exit status.
# The log's first entry names its file.
#
#   log_location_test.sh BUILD_DIR
set -euo pipefail

build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velnor-log-XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"  # nobody must reach the installed tree

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
host=$work/prefix/bin/velnor-host
user=$work/user  # the user's home: everything the runs may write is under it
mkdir "$user"
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv is needed to run the host as nobody"
  chown 65534:65534 "$user"
  as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
else
  chmod a-w "$work/prefix/bin"
  as_user() { "$@"; }
fi

# A clean environment: no display (config fails at once and logs why), no
# VELNOR_* or XDG_* from the caller.
run_host() {  # run_host [NAME=VALUE...] -- ARGS...: sets $status, $out, $err
  local vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  status=0
  as_user env -i PATH="$PATH" TZ=UTC HOME="$user" "${vars[@]}" "$host" "$@" \
    >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out") err=$(cat "$work/err")
}

# A station of one payment kind and one fuel grade, the user's own.
mkdir "$user/station"
printf 'payment 0 Наличные\nfuel А-92 50\n' >"$user/station/station.conf"
[ "$(id -u)" != 0 ] || chown -R 65534:65534 "$user/station"

# `config` on the station, expected to fail for want of a display and to
# log that; the log must be FILE, whose first entry names it.
config_logs_to() {
  local file=$1
  shift
  run_host "$@" -- --station "$user/station" config
  [ "$status" = 1 ] || fail "velnor-host config exited $status: $err"
  [ -s "$file" ] || fail "no log at $file; stderr: $err"
  local first second
  first=$(sed -n 2p "$file") second=$(sed -n 3p "$file")
  [[ "$first" =~ ^-\ [0-9]{2}\.[0-9]{2}\ [0-9:]{8}\ \[\]\ Log\ file:\ (.*)$'\r'$ ]] ||
    fail "the log's first entry does not name the file: '$first'"
  [ "${BASH_REMATCH[1]}" = "$file" ] || fail "the log names '${BASH_REMATCH[1]}', not $file"
  [[ "$second" == "# "* ]] || fail "the log's second entry is not the error: '$second'"
  ! grep -q "the log is off" <<<"$err" || fail "stderr says the log is off: $err"
}

step "bin not writable: \$XDG_STATE_HOME/velnor7/velnor-host.LOG"
config_logs_to "$user/state/velnor7/velnor-host.LOG" XDG_STATE_HOME="$user/state"
[ "$(stat -c %a "$user/state/velnor7")" = 700 ] || fail "the velnor7 directory is not mode 0700"
[ ! -e "$work/prefix/bin/velnor-host.LOG" ] || fail "a log appeared beside the installed program"

step "XDG_STATE_HOME unset, or relative: ~/.local/state/velnor7/velnor-host.LOG"
config_logs_to "$user/.local/state/velnor7/velnor-host.LOG"
rm -r "$user/.local"
config_logs_to "$user/.local/state/velnor7/velnor-host.LOG" XDG_STATE_HOME=relative/state

step "VELNOR_LOG wins"
config_logs_to "$user/desk.log" VELNOR_LOG="$user/desk.log" XDG_STATE_HOME="$user/state2"
[ ! -e "$user/state2" ] || fail "the XDG place was made although VELNOR_LOG was set"

step "no place writable: one message on stderr"
touch "$user/plain-file"
run_host HOME="$user/plain-file/home" -- --station "$user/station" config
[ "$status" = 1 ] || fail "velnor-host config exited $status without a log: $err"
[ "$(grep -c "^Velnor7: the log is off" <<<"$err")" = 1 ] ||
  fail "stderr does not say once that the log is off: $err"
grep -qF "$work/prefix/bin/velnor-host.LOG (beside the program)" <<<"$err" ||
  fail "the message does not name the place beside the program: $err"
grep -qF "$user/plain-file/home/.local/state/velnor7/velnor-host.LOG (~/.local/state)" <<<"$err" ||
  fail "the message does not name the per-user place: $err"

step "VELNOR_LOG not writable: said on stderr, nothing else tried"
run_host VELNOR_LOG="$user/plain-file/desk.log" XDG_STATE_HOME="$user/state3" -- \
  --station "$user/station" config
[ "$status" = 1 ] || fail "velnor-host config exited $status without a log: $err"
grep -qF "cannot write the file VELNOR_LOG names, $user/plain-file/desk.log" <<<"$err" ||
  fail "stderr does not say VELNOR_LOG cannot be written: $err"
[ ! -e "$user/state3" ] || fail "the XDG place was made although VELNOR_LOG was set"

step "bin writable: velnor-host.LOG beside the program"
if [ "$(id -u)" = 0 ]; then
  as_user() { "$@"; }  # root writes bin
else
  chmod u+w "$work/prefix/bin"
fi
config_logs_to "$work/prefix/bin/velnor-host.LOG" XDG_STATE_HOME="$user/state4"
[ ! -e "$user/state4" ] || fail "the XDG place was made although the program's folder was writable"

echo "log locations ok"
