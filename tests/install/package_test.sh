#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a station gets it: built by CPack from a finished
# build, its control fields and file list checked, lintian without errors,
# unpacked with dpkg-deb -x and its velnor-host run from there (--version and
# the demo). Any failing step fails.
#
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail

build=$1 version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/velnor-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null || fail "cpack failed"
deb=$work/velnor7_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb") was made: $(ls "$work")"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libsqlite3-0 libpq5 libstdc++6; do
  grep -q "$package" <<<"$depends" || fail "Depends lacks $package: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/velnor-host ./usr/lib/velnor7/Velnor7.so ./usr/lib/libvelnor_rtl.so.1 \
            ./usr/include/velnor7/velnor7.h ./usr/lib/cmake/Velnor7/Velnor7Config.cmake \
            ./usr/lib/pkgconfig/velnor7.pc ./usr/share/velnor7/demo/station.conf \
            ./usr/share/velnor7/schema/postgres.sql \
            ./usr/share/doc/velnor7/copyright ./usr/share/doc/velnor7/changelog.gz \
            ./usr/share/man/man1/velnor-host.1.gz; do
  grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
if grep -v '^\./usr/' <<<"$files" | grep -qv '^\./$'; then
  fail "the package installs outside /usr: $(grep -v '^\./usr/' <<<"$files")"
fi

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 ||
    fail "lintian reports errors: $(grep '^E:' "$work/lintian.txt")"
else
  fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi

dpkg-deb -x "$deb" "$work/root"
host=$work/root/usr/bin/velnor-host
out=$(LD_LIBRARY_PATH=$work/root/usr/lib "$host" --version) || fail "velnor-host --version exited $?"
[ "$out" = "velnor-host (Velnor7) $version" ] || fail "velnor-host --version printed '$out'"
env -u VELNOR_MODULE "$host" demo "$work/demo" >/dev/null || fail "the unpacked velnor-host demo failed"
echo "package ok"
