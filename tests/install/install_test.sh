#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed tree as a station and a host developer get it: `cmake
# --install` of a finished build into a temporary prefix, moved elsewhere (the
# tree must not depend on where it was installed), then from there the
# installed velnor-host (--version, --help, demo) and the example host built
# against the tree twice, with find_package and with pkg-config, run with its
# own one-rule station and on the demo station. Any failing step fails.
#
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION LIBDIR CXX [EXTRA_CXX_FLAGS]
#
# LIBDIR is the libraries' directory under the prefix (lib/x86_64-linux-gnu).
set -euo pipefail

build=$1 source=$2 version=$3 libdir=$4 cxx=$5 extra_flags=${6:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/velnor-install-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "cmake --install into a prefix, then moved"
cmake --install "$build" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/prefix"
prefix=$work/prefix

for file in bin/velnor-host "$libdir/velnor7/Velnor7.so" "$libdir/libvelnor_rtl.so.${version%%.*}" \
            "$libdir/libvelnor_rtl.so.$version" "$libdir/libvelnor_rtl.so" \
            include/velnor7/velnor7.h include/velnor7/module_loader.h include/velnor7/variant.h \
            share/velnor7/demo/station.conf share/velnor7/demo/azs.sql \
            share/velnor7/demo/cnf.utf8.ini share/velnor7/demo/journal.txt \
            share/velnor7/demo/new_bonus.utf8.ini share/velnor7/demo/sales_journal.csv \
            share/velnor7/schema/sqlite.sql share/velnor7/schema/postgres.sql \
            share/velnor7/chain/station.sql \
            share/doc/velnor7/README.md share/doc/velnor7/station.md \
            share/doc/velnor7/img/config-main.png share/man/man1/velnor-host.1.gz \
            share/bash-completion/completions/velnor-host \
            "$libdir/cmake/Velnor7/Velnor7Config.cmake" "$libdir/cmake/Velnor7/Velnor7ConfigVersion.cmake" \
            "$libdir/cmake/Velnor7/Velnor7Targets.cmake" "$libdir/pkgconfig/velnor7.pc"; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
soname=$(objdump -p "$prefix/$libdir/libvelnor_rtl.so.$version" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libvelnor_rtl.so.${version%%.*}" ] || fail "the runtime's SONAME is '$soname'"

step "installed velnor-host --version, --help"
host=$prefix/bin/velnor-host
out=$("$host" --version) || fail "velnor-host --version exited $?"
[ "$out" = "velnor-host (Velnor7) $version" ] || fail "velnor-host --version printed '$out'"
# Read whole: grep -q stops reading at its match, and under pipefail the
# writer's broken pipe would count as a failure.
help=$("$host" --help) || fail "velnor-host --help exited $?"
grep -q -- "--version" <<<"$help" || fail "velnor-host --help does not list --version"
zgrep -q -- 'close\\-shift SHIFT' "$prefix/share/man/man1/velnor-host.1.gz" ||
  fail "the man page lacks the command list of --help"
zgrep -q "\"Velnor7 $version\"" "$prefix/share/man/man1/velnor-host.1.gz" ||
  fail "the man page's header lacks the version"
if zgrep -q '@[A-Z_]*@' "$prefix/share/man/man1/velnor-host.1.gz"; then
  fail "the man page keeps a placeholder: $(zgrep '@[A-Z_]*@' "$prefix/share/man/man1/velnor-host.1.gz")"
fi

step "installed velnor-host demo"
# Nothing from the build tree may help: no module path, no station given.
out=$(env -u VELNOR_MODULE -u VELNOR_STATION "$host" demo "$work/demo-station") ||
  fail "velnor-host demo exited $?"
grep -q "Правил загружено из windows/cnf.INI: 15" <<<"$out" ||
  fail "velnor-host demo did not load the demo rules: $out"
[ -s "$work/demo-station/azs.db" ] || fail "the demo station has no azs.db"

expected=$'discount 2 %\nprice 56.64'
run_example() {
  local program=$1 what=$2
  out=$("$program") || fail "the example built with $what exited $?"
  [ "$out" = "$expected" ] || fail "the example built with $what printed '$out'"
  "$program" "$work/demo-station/windows" >/dev/null ||
    fail "the example built with $what failed on the demo station"
}

step "example host with find_package"
cmake -S "$source/examples" -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$extra_flags" >/dev/null ||
  fail "the example does not configure"
cmake --build "$work/example" >/dev/null || fail "the example does not build"
run_example "$work/example/minimal_host" find_package

step "example host with pkg-config"
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
module=$(pkg-config --variable=module velnor7)
[ -f "$module" ] || fail "pkg-config names the module '$module', which does not exist"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++20 $extra_flags -o "$work/minimal_host_pc" "$source/examples/minimal_host.cpp" \
  -DVELNOR7_MODULE="\"$module\"" $(pkg-config --cflags --libs velnor7) \
  -Wl,-rpath,"$(pkg-config --variable=libdir velnor7)" -ldl || fail "the example does not build"
run_example "$work/minimal_host_pc" pkg-config

echo "install tree ok"
