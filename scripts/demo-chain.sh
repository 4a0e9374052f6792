#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The chain demo: an office and two stations, each on a throwaway PostgreSQL
# server of its own, linked by logical replication. Two desks per station
# sell and close their shifts at the same time; during the second shift one
# station's server is down for a while, and its desks close once it is back.
# The office's report, once it has caught up, equals the sum of what the
# desks recorded. Then the office publishes a new configuration to both
# stations; each desk stages it, and the next final close puts it in force.
# The report's chart is left in BUILD_DIR/office-report.png. The servers are
# stopped at the end, also when something fails.
#
#   scripts/demo-chain.sh [BUILD_DIR]     (default: build)
#
# No password is printed: the desks' station.conf name their database by a
# URI whose password is in a password file (passfile=, mode 0600); the URIs
# that the servers use to reach one another carry theirs, which the servers
# keep in their catalogs, readable by their superusers only.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
host=$build/station/velnor-host
[ -x "$host" ] || { echo "$0: $host is not built (make demo-chain builds it)" >&2; exit 1; }
stations=(msk spb)
desks=2
catch_up_seconds=120

# A short path: the servers' sockets live in it.
work=$(mktemp -d /tmp/velnor-chain-XXXXXX)
chmod 711 "$work"  # the servers' own user reaches its directories inside
cleanup() {
  for server in office "${stations[@]}"; do
    "$source_dir/scripts/pg-server.sh" stop "$work/$server/pg" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "$0: $*" >&2; exit 1; }
# The URI of role $1 (whose URI is $2) with its password in a password file.
passfile_uri() {
  local password=${2#postgresql://$1:}
  password=${password%%@*}
  local file=$work/pgpass-$1-$3
  (umask 077 && printf '*:*:*:%s:%s\n' "$1" "$password" >"$file")
  local rest=${2#*@}
  echo "postgresql://$1@$rest&passfile=$file"
}
# Runs velnor-host for each desk at once, in the desk's directory ($1: a
# label for failures, then the command); the outputs go to DESK/last.out.
at_all_desks() {
  local label=$1
  shift
  local pids=() dirs=()
  for station in "${stations[@]}"; do
    for d in $(seq 1 $desks); do
      local desk=$work/$station/desk$d
      (cd "$desk" && "$host" --station "$desk" "$@") >"$desk/last.out" 2>&1 &
      pids+=($!)
      dirs+=("$desk")
    done
  done
  local i failed=0
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      cat "${dirs[$i]}/last.out" >&2
      failed=1
    fi
  done
  [ $failed -eq 0 ] || fail "$label failed"
}
# What the desks have recorded and not yet closed, summed: litres, bonus
# litres, money (one line per sale total: name, litres, bonus, money).
desk_totals() {
  for station in "${stations[@]}"; do
    for d in $(seq 1 $desks); do "$host" --station "$work/$station/desk$d" totals; done
  done | awk '{ a += $(NF-2); b += $(NF-1); c += $NF } END { printf "%.2f %.2f %.2f\n", a, b, c }'
}
add_totals() { awk -v x="$1" -v y="$2" 'BEGIN { split(x, a); split(y, b);
  printf "%.2f %.2f %.2f\n", a[1] + b[1], a[2] + b[2], a[3] + b[3] }'; }
office_totals() {
  "$host" office report | awk '$1 == "total" { printf "%.2f %.2f %.2f\n", $(NF-2), $(NF-1), $NF }'
}
# Waits until the office's total is $1, or fails.
wait_for_office() {
  local deadline=$((SECONDS + catch_up_seconds)) seen
  while seen=$(office_totals) && [ "$seen" != "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the office holds $seen after ${catch_up_seconds} s, not $1"
    sleep 0.5
  done
}

echo "== Серверы PostgreSQL: офис и АЗС ${stations[*]} (временные, в $work)"
office_uri=$("$source_dir/scripts/pg-server.sh" start "$work/office/pg")
export VELNOR_OFFICE=$office_uri
"$host" office init-db "$office_uri"

template=$work/template
"$host" demo "$template" >/dev/null
for station in "${stations[@]}"; do
  uri=$("$source_dir/scripts/pg-server.sh" start "$work/$station/pg")
  echo "$uri" >"$work/$station/uri"
  mkdir -p "$work/$station/admin"
  printf 'database %s\n' "$(passfile_uri velnor "$uri" "$station")" >"$work/$station/admin/station.conf"
  desk_db=$(passfile_uri velnor_desk "$(cat "$work/$station/pg/desk-uri")" "$station")
  for d in $(seq 1 $desks); do
    desk=$work/$station/desk$d
    mkdir -p "$desk/windows"
    cp "$template/station.conf" "$desk/"
    cp "$template/windows/cnf.INI" "$desk/windows/"
    printf '\ndatabase %s\n' "$desk_db" >>"$desk/station.conf"
  done
  echo
  echo "== АЗС $station: таблицы станции, код АЗС в сети"
  "$host" --station "$work/$station/admin" init-db --demo --station-code "$station"
  "$host" office add-station "$station" "$uri"
done
echo
"$host" office stations

# The demo journal's sales, dealt out to the four desks in turn.
awk -v dir="$work" -v stations="${stations[*]}" -v desks=$desks '
  BEGIN { n = split(stations, s, " ") }
  /^sale / { i = count % (n * desks); file = dir "/" s[int(i / desks) + 1] "/desk" (i % desks + 1) "/journal.txt"
             print > file; count++ }
' "$source_dir/demo/journal.txt"

echo
echo "== Смена 1: четыре кассы продают и закрывают смену одновременно"
at_all_desks "the sales of shift 1" run journal.txt
expected=$(desk_totals)
at_all_desks "the close of shift 1" close-shift 1 --final
echo "Кассы: продано, л; бонус, л; сумма, р: $expected"
wait_for_office "$expected"
echo "Офис получил итоги смены 1 обеих АЗС"

echo
echo "== Смена 2: сервер АЗС spb останавливается посреди смены"
at_all_desks "the sales of shift 2" run journal.txt
expected=$(add_totals "$expected" "$(desk_totals)")
"$source_dir/scripts/pg-server.sh" stop "$work/spb/pg"
for d in $(seq 1 $desks); do
  if "$host" --station "$work/spb/desk$d" close-shift 2 --final >"$work/spb/desk$d/last.out" 2>&1; then
    fail "desk $d of spb closed its shift with its server down"
  fi
  echo "АЗС spb, касса $d: смена не закрыта (сервер недоступен), итоги остались на кассе"
done
for d in $(seq 1 $desks); do
  "$host" --station "$work/msk/desk$d" close-shift 2 --final >/dev/null || fail "desk $d of msk"
done
"$host" office stations
sleep 5
"$source_dir/scripts/pg-server.sh" restart "$work/spb/pg" >/dev/null
echo "Сервер АЗС spb снова работает; кассы spb закрывают смену 2"
for d in $(seq 1 $desks); do
  "$host" --station "$work/spb/desk$d" close-shift 2 --final >/dev/null || fail "desk $d of spb"
done
closed=$(date +%s.%N)
wait_for_office "$expected"
caught_up=$(date +%s.%N)
spb_rows=$(psql "$(cat "$work/spb/uri")" -X -At -c "SELECT count(*) FROM bonustable")
echo "Офис получил все $spb_rows строк АЗС spb через $(awk -v a="$closed" -v b="$caught_up" \
  'BEGIN { printf "%.1f", b - a }') с после закрытия смены на её кассах"
echo
echo "== Отчёт офиса по закрытым сменам"
"$host" office stations
echo
"$host" office report --csv "$work/report.csv" --chart "$build/office-report.png"
echo "Диаграмма отчёта: $build/office-report.png"
echo "Итоги офиса равны сумме итогов касс: $expected"

echo
echo "== Новая конфигурация из офиса для обеих АЗС"
iconv -f UTF-8 -t CP1251 "$source_dir/demo/new_bonus.utf8.ini" >"$work/new_bonus.ini"
"$host" office publish-config "$work/new_bonus.ini"
deadline=$((SECONDS + catch_up_seconds))
for station in "${stations[@]}"; do
  for d in $(seq 1 $desks); do
    while out=$("$host" --station "$work/$station/desk$d" fetch-config) && [[ $out == *"no configuration"* ]]; do
      [ $SECONDS -lt $deadline ] || fail "the configuration did not reach $station"
      sleep 0.5
    done
    echo "$out"
  done
done
"$host" office configs
echo
echo "== Смена 3: окончательное закрытие вводит конфигурацию в действие"
at_all_desks "the sales of shift 3" sale 0 А-92 10 10 524
at_all_desks "the close of shift 3" close-shift 3 --final
deadline=$((SECONDS + catch_up_seconds))
while configs=$("$host" office configs) && [ "$(awk 'NR > 1 && $4 != $5' <<<"$configs" | wc -l)" -gt 0 ]; do
  [ $SECONDS -lt $deadline ] || fail "the office does not see the configuration in force: $configs"
  sleep 0.5
done
echo "$configs"
