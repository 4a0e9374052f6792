#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The project is MIT-licensed: LICENSE says so, and every source file names
# the licence by its SPDX identifier in its first lines (after a #! line).
#
#   licence_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
grep -q '^MIT License$' LICENSE || { echo "LICENSE is not the MIT licence"; exit 1; }
grep -q '^License: Expat$' cmake/copyright || { echo "cmake/copyright does not name the Expat licence"; exit 1; }

missing=0
checked=0
while IFS= read -r -d '' file; do
  checked=$((checked + 1))
  if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
    echo "no SPDX line: $file"
    missing=1
  fi
done < <(find . \( -path './build*' -o -path './.git' -o -path './fuzz/seeds' -o -path './fuzz/regressions' \
                   -o -path './fuzz/corpus-*' \) -prune -o -type f \
              \( -name '*.cpp' -o -name '*.h' -o -name '*.cpp.in' -o -name '*.cmake' -o -name '*.cmake.in' \
                 -o -name 'CMakeLists.txt' -o -name 'Makefile' -o -name '*.py' -o -name '*.sh' -o -name '*.sql' \
                 -o -name '*.map' -o -name '*.pc.in' -o -name '*.1.in' \) -print0)
[ "$checked" -gt 0 ] || { echo "no source files found under $1"; exit 1; }
exit $missing
