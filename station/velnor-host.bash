# SPDX-License-Identifier: MIT
# bash completion of velnor-host. The program itself says what may stand at
# the cursor (velnor-host --complete WORD...), from its own command table;
# where it says nothing (a directory, a file, a value), bash completes file
# names.
_velnor_host() {
  local IFS=$'\n'
  COMPREPLY=($("${COMP_WORDS[0]}" --complete "${COMP_WORDS[@]:0:COMP_CWORD+1}" 2>/dev/null))
}
complete -o default -F _velnor_host velnor-host
