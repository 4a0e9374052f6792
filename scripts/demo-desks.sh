#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The multi-desk demo: three cash desks of one station share its database on
# PostgreSQL. A throwaway server is started, the station database is created
# with the demo contracts, the three desks sell the demo journal's sales at
# the same time, each closes its shift, and the station's bonus table is
# printed with what each desk sold; the server is stopped at the end, also
# when something fails.
#
#   scripts/demo-desks.sh [BUILD_DIR]     (default: build)
#
# The desks' station.conf names the database by a URI without a password:
# libpq reads it from the password file the URI names (passfile=, mode 0600).
# The desks log in as the desk role "velnor_desk", which may read the
# contracts and read, add and change bonus rows; the station tables are
# created by the administrator "velnor", from a station directory of its own.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
host=$build/station/velnor-host
[ -x "$host" ] || { echo "$0: $host is not built (make demo-desks builds it)" >&2; exit 1; }
desks=3
shift_number=1

# A short path: the server's socket lives in it.
work=$(mktemp -d /tmp/velnor-desks-XXXXXX)
chmod 711 "$work"  # the server's own user reaches its directory inside
server=$work/pg
cleanup() {
  "$source_dir/scripts/pg-server.sh" stop "$server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Сервер PostgreSQL станции (временный, $server)"
uri=$("$source_dir/scripts/pg-server.sh" start "$server")
psql "$uri" -X -q -v ON_ERROR_STOP=1 -c "CREATE DATABASE azs" >/dev/null

# The URI of database azs for role $1 (whose URI is $2), its password in a
# password file of its own (host, port, database, user, password).
station_uri() {
  local password=${2#postgresql://$1:}
  password=${password%%@*}
  (umask 077 && printf '*:*:azs:%s:%s\n' "$1" "$password" >"$work/pgpass-$1")
  echo "postgresql://$1@/azs?host=$server&passfile=$work/pgpass-$1"
}
admin_db=$(station_uri velnor "$uri")
station_db=$(station_uri velnor_desk "$(cat "$server/desk-uri")")
# Waits for the process desk $1 runs in the background (pids), stopping the
# demo with the desk's output file $2 when $3 failed there.
wait_desk() {
  if ! wait "${pids[$(($1 - 1))]}"; then
    cat "$work/desk$1/$2" >&2
    echo "$0: $3 of desk $1 failed" >&2
    exit 1
  fi
}
psql_station() { psql "$station_db" -X -q -v ON_ERROR_STOP=1 "$@"; }
echo "База станции: $station_db"
echo "Пароль в файле $work/pgpass-velnor_desk (права 0600), не в station.conf."

# The demo station gives each desk its host data and rules; its own shift
# and azs.db are not used. The administrator's station directory holds only
# its station.conf.
template=$work/template
"$host" demo "$template" >/dev/null
mkdir "$work/admin"
printf 'database %s\n' "$admin_db" >"$work/admin/station.conf"
for d in $(seq 1 $desks); do
  desk=$work/desk$d
  mkdir -p "$desk/windows"
  cp "$template/station.conf" "$desk/"
  cp "$template/windows/cnf.INI" "$desk/windows/"
  printf '\n# The station database that the desks share.\ndatabase %s\n' "$station_db" \
    >>"$desk/station.conf"
done

echo
echo "== Таблицы станции"
"$host" --station "$work/admin" init-db --demo

# The journal's sales, dealt out to the desks in turn.
awk -v desks=$desks -v dir="$work" '
  /^sale / { file = dir "/desk" (n % desks + 1) "/journal.txt"; print > file; n++ }
' "$source_dir/demo/journal.txt"

echo
echo "== Смена $shift_number: три кассы пробивают продажи одновременно"
echo "Продажи журнала demo/journal.txt розданы кассам по очереди; правила действуют"
echo "по местным часам: $(date '+%d.%m.%Y %H:%M')."
pids=()
for d in $(seq 1 $desks); do
  "$host" --station "$work/desk$d" run "$work/desk$d/journal.txt" >"$work/desk$d/run.out" 2>&1 &
  pids+=($!)
done
for d in $(seq 1 $desks); do wait_desk "$d" run.out "the sales"; done

# What each desk recorded, from its own registry before the close: one line
# per sale total, "<name> <litres> <discount litres> <money>".
for d in $(seq 1 $desks); do
  "$host" --station "$work/desk$d" totals >"$work/desk$d/totals.txt"
done
# Captions written out: printf pads bytes, and a Cyrillic letter takes two.
echo
echo "Касса      Продаж    Продано, л     Бонус, л     Сумма, р"
for d in $(seq 1 $desks); do
  sales=$(grep -c '^sale ok' "$work/desk$d/run.out" || true)
  awk -v desk="$d" -v sales="$sales" '
    { a += $(NF-2); b += $(NF-1); c += $NF }
    END { printf "%-8s %8d %13.2f %12.2f %12.2f\n", desk, sales, a, b, c }' "$work/desk$d/totals.txt"
done
read -r all_litres all_bonus all_money < <(cat "$work"/desk*/totals.txt |
  awk '{ a += $(NF-2); b += $(NF-1); c += $NF } END { printf "%.2f %.2f %.2f\n", a, b, c }')
printf 'Всего    %8s %13.2f %12.2f %12.2f\n' "" "$all_litres" "$all_bonus" "$all_money"

echo
echo "== Закрытие смены $shift_number на всех кассах"
pids=()
for d in $(seq 1 $desks); do
  "$host" --station "$work/desk$d" close-shift $shift_number --final >"$work/desk$d/close.out" 2>&1 &
  pids+=($!)
done
for d in $(seq 1 $desks); do
  wait_desk "$d" close.out "the close"
  left=$("$host" --station "$work/desk$d" totals | wc -l)
  echo "Касса $d: смена закрыта, в реестре кассы осталось итогов: $left"
done

echo
echo "== Бонусная таблица станции (BonusTable), смена $shift_number"
echo "Каждая касса переносит свои итоги своими строками: строки с одинаковым ключом"
echo "пришли с разных касс."
psql_station -P footer=off -c "
  SELECT vidopl AS \"Вид опл.\", subvidopl AS \"Подвид\", gsm AS \"ГСМ\",
         porog AS \"Порог\", namebonus AS \"Скидка\", ka AS \"КА\", price AS \"Цена\",
         round(prodanol::numeric, 2) AS \"Продано, л\", round(bonusl::numeric, 2) AS \"Бонус, л\",
         summa AS \"Сумма\"
  FROM bonustable WHERE smenanum = $shift_number
  ORDER BY vidopl, subvidopl, gsm, porog, namebonus, ka"
read -r table_rows table_litres table_bonus table_money < <(psql_station -At -F ' ' -c "
  SELECT count(*), round(sum(prodanol)::numeric, 2), round(sum(bonusl)::numeric, 2),
         round(sum(summa), 2)
  FROM bonustable WHERE smenanum = $shift_number")
printf 'Итого строк: %s; продано %s л, бонус %s л, сумма %s р.\n' \
  "$table_rows" "$table_litres" "$table_bonus" "$table_money"

if [ "$table_litres $table_bonus $table_money" = "$all_litres $all_bonus $all_money" ]; then
  echo "Итоги таблицы равны сумме итогов касс."
else
  echo "$0: the table's totals ($table_litres $table_bonus $table_money) differ from the" \
    "desks' ($all_litres $all_bonus $all_money)" >&2
  exit 1
fi
