#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a station and a host developer get them: built by
# CPack from a finished build, each with its control fields, dependencies and
# file list checked and lintian without an error or a warning; unpacked into
# a scratch root with dpkg-deb -x, where velnor-host runs (--version, the
# demo) and the example host builds against the -dev tree and runs; a host
# built so gets its dependency on the runtime from the runtime's symbols
# file. Any failing step fails.
#
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION LIBDIR
set -euo pipefail

build=$1 source=$2 version=$3 libdir=$4
major=${version%%.*}
work=$(mktemp -d "${TMPDIR:-/tmp}/velnor-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

arch=$(dpkg --print-architecture)
runtime=libvelnor-rtl$major
step "cpack"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.txt" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.txt")"
declare -A deb
for package in "$runtime" velnor7 velnor7-dev; do
  deb[$package]=$work/${package}_${version}_${arch}.deb
  [ -f "${deb[$package]}" ] || fail "no $(basename "${deb[$package]}") was made: $(ls "$work")"
done

step "dependencies"
depends_has() {  # depends_has PACKAGE DEPENDENCY...
  local package=$1 depends
  shift
  depends=$(dpkg-deb -f "${deb[$package]}" Depends)
  for dependency in "$@"; do
    grep -qF "$dependency" <<<"$depends" || fail "$package: Depends lacks '$dependency': $depends"
  done
}
depends_has "$runtime" libc6 libstdc++6
depends_has velnor7 "$runtime (= $version)" libqt6widgets6 libsqlite3-0 libpq5 libstdc++6
depends_has velnor7-dev "$runtime (= $version)" "velnor7 (= $version)"
dpkg-deb -e "${deb[$runtime]}" "$work/control"
grep -qx "libvelnor_rtl.so.$major $runtime #MINVER#" "$work/control/symbols" ||
  fail "$runtime has no symbols file for libvelnor_rtl.so.$major"

step "file lists"
list() { dpkg-deb -c "${deb[$1]}" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort; }
contains() {  # contains PACKAGE FILE...
  local package=$1 files
  shift
  files=$(list "$package")
  for file in "$@"; do
    grep -qxF "$file" <<<"$files" || fail "$package lacks $file"
  done
}
contains "$runtime" "usr/$libdir/libvelnor_rtl.so.$major" "usr/$libdir/libvelnor_rtl.so.$version" \
  "usr/share/doc/$runtime/copyright" "usr/share/doc/$runtime/changelog.gz"
contains velnor7 usr/bin/velnor-host "usr/$libdir/velnor7/Velnor7.so" \
  usr/share/velnor7/demo/station.conf usr/share/velnor7/schema/postgres.sql \
  usr/share/velnor7/chain/office.sql usr/share/man/man1/velnor-host.1.gz \
  usr/share/bash-completion/completions/velnor-host \
  usr/share/doc/velnor7/copyright usr/share/doc/velnor7/changelog.gz usr/share/doc/velnor7/README.md
contains velnor7-dev usr/include/velnor7/velnor7.h usr/include/velnor7/variant.h \
  "usr/$libdir/libvelnor_rtl.so" "usr/$libdir/cmake/Velnor7/Velnor7Config.cmake" \
  "usr/$libdir/pkgconfig/velnor7.pc" usr/share/doc/velnor7-dev/copyright
all=$(for package in "$runtime" velnor7 velnor7-dev; do list "$package"; done | sort)
twice=$(uniq -d <<<"$all")
[ -z "$twice" ] || fail "files in two packages: $twice"
outside=$(grep -v '^usr/' <<<"$all" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
dpkg-deb -I "${deb[velnor7]}" postinst | grep -q /var/log/velnor7 ||
  fail "velnor7 does not make /var/log/velnor7"

step "lintian"
lintian --fail-on error,warning "${deb[@]}" >"$work/lintian.txt" 2>&1 ||
  fail "lintian reports errors or warnings:"$'\n'"$(cat "$work/lintian.txt")"
if grep -E '^(E|W):' "$work/lintian.txt"; then fail "lintian reports errors or warnings"; fi

step "unpacked: velnor-host"
root=$work/root
for package in "$runtime" velnor7 velnor7-dev; do dpkg-deb -x "${deb[$package]}" "$root"; done
export LD_LIBRARY_PATH=$root/usr/$libdir
host=$root/usr/bin/velnor-host
out=$("$host" --version) || fail "velnor-host --version exited $?"
[ "$out" = "velnor-host (Velnor7) $version" ] || fail "velnor-host --version printed '$out'"
env -u VELNOR_MODULE "$host" demo "$work/demo" >/dev/null || fail "the unpacked velnor-host demo failed"

step "unpacked: the example host against velnor7-dev"
cmake -S "$source/examples" -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null ||
  fail "the example does not configure against the -dev tree"
cmake --build "$work/example" >/dev/null || fail "the example does not build against the -dev tree"
out=$("$work/example/minimal_host") || fail "the example exited $?"
[ "$out" = $'discount 2 %\nprice 56.64' ] || fail "the example printed '$out'"

step "a host built against it depends on the runtime by its symbols"
# As a host's own package build runs dpkg-shlibdeps: the runtime's package
# tree with its control files under debian/, the host's binary beside it.
shlibs=$work/shlibs
mkdir -p "$shlibs/debian"
dpkg-deb -R "${deb[$runtime]}" "$shlibs/debian/$runtime"
printf 'Source: host\n\nPackage: host\nArchitecture: any\n\nPackage: %s\nArchitecture: any\n' "$runtime" \
  >"$shlibs/debian/control"
dependency=$(cd "$shlibs" && dpkg-shlibdeps -O -S"$shlibs/debian/$runtime" "$work/example/minimal_host" 2>&1) ||
  fail "dpkg-shlibdeps failed: $dependency"
grep -qF "$runtime (>= " <<<"$dependency" || fail "the host's dependencies lack $runtime: $dependency"
echo "packages ok"
