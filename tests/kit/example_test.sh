#!/usr/bin/env bash
# The minimal host of examples/ against the simulated modem's built-in
# scenario: it must exit with 0 and report every step, in order, as done.
#
#   example_test.sh PROGRAM [EMULATOR]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

program="$1"
emulator="${2:-}"
unset ZARN_SIM_SCENARIO ZARN_DEBUG_OUTPUT_FD
# On Linux a bare library name is looked for on the library path.
[ -n "$emulator" ] || export LD_LIBRARY_PATH="$(dirname "$program")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
output="$(cd "$(dirname "$program")" && $emulator "./$(basename "$program")" 2>&1 | tr -d '\r')"
status=$?  # the program's, through pipefail
echo "$output"

expect_minimal_host "minimal host"
finish
