#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion as a shell runs it: the completion file sourced, its
# function called as bash calls it at a cursor, with velnor-host on PATH.
#
#   bash_completion_test.sh COMPLETION_FILE VELNOR_HOST
set -euo pipefail
completion=$1
PATH=$(dirname "$2"):$PATH
source "$completion"

failed=0
expect() {  # expect "WORDS..." "EXPECTED": the last word is the one completed
  local line=$1 expected=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _velnor_host
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' completes to '$got', not '$expected'"
    failed=1
  fi
}

[ "$(complete -p velnor-host)" = "complete -o default -F _velnor_host velnor-host" ] ||
  { echo "FAIL: velnor-host has no completion: $(complete -p velnor-host 2>&1)"; exit 1; }
expect "velnor-host pri" "price"
expect "velnor-host --station /srv/azs clo" "close-shift"
expect "velnor-host close-shift 3 --" "--final"
expect "velnor-host pending " "settle keep drop"
expect "velnor-host office pub" "publish-config"
expect "velnor-host --station " ""
exit $failed
