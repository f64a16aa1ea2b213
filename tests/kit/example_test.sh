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

[ "$status" -eq 0 ] || fail "the minimal host exited with $status"
expect_lines "minimal host" "$output" \
  '^loaded zarnwimaxformtk\.(dll|so)$' \
  '^ZarnWiMaxSDKInit +ok ' \
  '^ZarnWiMaxAPIOpen +ok ' \
  '^    vendor SDK [0-9]+\.[0-9]+$' \
  '^ZarnWiMaxGetListDevice +ok ' \
  '^    device 0: .+' \
  '^ZarnWiMaxDeviceOpen +ok ' \
  '^ZarnWiMaxControlPower +ok ' \
  '^ZarnWiMaxGetNetworkList +ok ' \
  '^    network 0: .+ RSSI -?[0-9]+ dBm, CINR -?[0-9]+ dB$' \
  '^    connecting to .+' \
  '^ZarnWiMaxConnectToNetwork +ok ' \
  '^ZarnWiMaxGetDeviceStatus +ok ' \
  '^    device status 7$' \
  '^ZarnWiMaxGetLinkStatus +ok ' \
  '^    operator .+, RSSI -?[0-9]+ dBm, CINR -?[0-9]+ dB$' \
  '^    downlink .+' \
  '^    uplink .+' \
  '^ZarnWiMaxDisconnectFromNetwork +ok ' \
  '^ZarnWiMaxGetDeviceStatus +ok ' \
  '^    device status 4$' \
  '^ZarnWiMaxDeviceClose +ok ' \
  '^ZarnWiMaxAPIClose +ok ' \
  '^ZarnWiMaxSDKUninit +ok ' \
  '^session complete$'
if grep -q 'FAILED\|missing' <<<"$output"; then fail "a step failed"; fi
# The host connected to the network it listed first, and the link shows it.
first="$(sed -n 's/^    network 0: \(.*[^ ]\) *RSSI .*/\1/p' <<<"$output")"
grep -qxF "    connecting to $first" <<<"$output" || fail "the host did not connect to the first network ($first)"
grep -qF "    operator $first, " <<<"$output" || fail "the link status does not show the first network ($first)"
finish
