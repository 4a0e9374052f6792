# SPDX-License-Identifier: MIT
# Writes the man page OUTPUT from TEMPLATE, putting in the text of
# `PROGRAM --help` (escaped for roff) at @USAGE@, VERSION at @VERSION@ and
# MODULE_FROM_BINDIR (the module's place from the program's folder) at
# @MODULE_FROM_BINDIR@.
# Today's rules: under the old ones "@VERSION@" in an argument would read as
# the variable VERSION, and no placeholder would be found.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
string(STRIP "${usage}" usage)
string(REPLACE "\\" "\\e" usage "${usage}")
string(REPLACE "-" "\\-" usage "${usage}")
# A line that starts with a dot or an apostrophe would read as a request.
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
file(READ ${TEMPLATE} page)
string(REPLACE "@USAGE@" "${usage}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "-" "\\-" module_from_bindir "${MODULE_FROM_BINDIR}")
string(REPLACE "@MODULE_FROM_BINDIR@" "${module_from_bindir}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
