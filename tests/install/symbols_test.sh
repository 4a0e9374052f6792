#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runtime's symbols file (cmake/symbols) against the built library: its
# header names the SONAME and the package, and it lists exactly the symbols
# of namespace velnor the library exports. A symbol gone is an incompatible runtime (a new SONAME
# and package name); a new one is added to the file with the version that
# first has it, so that hosts using it depend on that version.
#
#   symbols_test.sh LIBRARY SYMBOLS_FILE
set -euo pipefail
library=$1 symbols=$2

soname=$(objdump -p "$library" | awk '$1 == "SONAME" {print $2}')
major=${soname##*.so.}
expected_header="$soname libvelnor-rtl$major #MINVER#"
header=$(head -n 1 "$symbols")
[ "$header" = "$expected_header" ] || { echo "FAIL: the header is '$header', not '$expected_header'"; exit 1; }

# The runtime's own symbols, those of namespace velnor: the weak copies of
# standard template code a build may emit are every user's own.
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | grep 6velnor | sort -u)
# After the header: fields ("* Name: value"), then one line a symbol.
entries=$(tail -n +2 "$symbols" | grep -v '^\* ')
listed=$(echo "$entries" | sed -E 's/^ ([^ ]+)@Base [0-9][^ ]*$/\1/' | sort -u)
malformed=$(echo "$entries" | grep -vE '^ [^ ]+@Base [0-9][^ ]*$' || true)
[ -z "$malformed" ] || { echo "FAIL: lines not of the form ' SYMBOL@Base VERSION':"; echo "$malformed"; exit 1; }
[ -n "$exported" ] || { echo "FAIL: $library exports nothing"; exit 1; }

missing=$(comm -23 <(echo "$exported") <(echo "$listed"))
gone=$(comm -13 <(echo "$exported") <(echo "$listed"))
status=0
if [ -n "$missing" ]; then
  echo "FAIL: exported but not in $symbols (add them with the version that first has them):"
  echo "$missing" | c++filt | sed 's/^/  /'
  status=1
fi
if [ -n "$gone" ]; then
  echo "FAIL: in $symbols but no longer exported (an incompatible runtime needs a new SONAME):"
  echo "$gone" | c++filt | sed 's/^/  /'
  status=1
fi
[ $status -ne 0 ] || echo "$(echo "$exported" | wc -l) symbols as listed"
exit $status
