#!/usr/bin/env bash
# The win32 release kit as a host integrator gets it: scripts/package.sh makes
# one archive for each part with its checksum; the adapter archive holds the
# adapter component and nothing that answers as a modem, the simulator
# archive zarncm with the simulated modem and copies of the adapter in a
# folder of their own, the symbols archive the debug information beside the
# binaries; unpacked over each other, they make the folders of every
# component without a clash; the binaries are the build's stripped ones;
# the simulator archive unpacked alone into an empty directory, `zarncm
# session` runs from there under Wine with nothing else around it, naming
# operators from the MTKSdkConfig.ini beside it.
#
#   package_test.sh --source-dir DIR --build-dir DIR --work DIR --objdump TOOL --emulator WINE
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

read_options "source-dir=source build-dir=build work objdump emulator" "$@"

rm -rf "$work"
mkdir -p "$work/out"
if ! env -u ZARN_SIGN_PKCS12 "$source/scripts/package.sh" --no-build --build-dir "$build" --output "$work/out" \
    >"$work/package.log" 2>&1; then
  fail "scripts/package.sh failed:"
  sed 's/^/    /' "$work/package.log"
  finish
fi

# No certificate given: the kit is unsigned, and the script says so.
grep -qx 'package.sh: unsigned (ZARN_SIGN_PKCS12 names no certificate)' "$work/package.log" ||
  fail "scripts/package.sh did not say that the kit is unsigned"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
top="zarnwimaxformtk-$version-win32"
adapter="$top.zip" simulator="$top-simulator.zip" symbols="$top-symbols.zip"
expect_files "$work/out" "the package directory" "$(printf '%s\n' "$adapter" "$adapter.sha256" \
  "$simulator" "$simulator.sha256" "$symbols" "$symbols.sha256" | LC_ALL=C sort)"
(cd "$work/out" && sha256sum -c "$adapter.sha256" "$simulator.sha256" "$symbols.sha256") ||
  fail "a checksum does not match its archive"

# The files of each archive, below the one directory they unpack into.
adapter_binaries="bin/zarnlib.dll bin/zarnwimaxformtk.dll"
simulator_binaries="simulator/bin/MTKWimaxSDK.dll simulator/bin/zarncm.exe simulator/bin/zarnlib.dll
simulator/bin/zarnwimaxformtk.dll"
in_top() { for path in "$@"; do echo "$top/$path"; done | LC_ALL=C sort; }
expected_adapter="$(in_top $adapter_binaries bin/MTKSdkConfig.ini doc/trace.md doc/using-the-adapter.md \
  include/zarnwimax.h $(kit_win32_adapter_extras "$build"))"
expected_simulator="$(in_top $simulator_binaries simulator/bin/MTKSdkConfig.ini simulator/doc/zarncm.md)"
expected_symbols="$(in_top $(for b in $adapter_binaries $simulator_binaries; do echo "$b.debug"; done))"

# Each archive alone, into an empty directory of its own.
for part in adapter simulator symbols; do
  mkdir -p "$work/$part"
  (cd "$work/$part" && unzip -q "$work/out/${!part}") || fail "${!part} does not unpack"
  expected_var="expected_$part"
  expect_files "$work/$part" "${!part}" "${!expected_var}"
done
expect_no_modem "$adapter" "$work/adapter" "$objdump" "$source"

# All of them into one directory: every file lands where its archive puts it,
# none over another's.
mkdir -p "$work/all"
for part in adapter simulator symbols; do
  (cd "$work/all" && unzip -q -n "$work/out/${!part}") || fail "${!part} does not unpack over the others"
done
expect_files "$work/all" "the archives unpacked together" \
  "$(printf '%s\n' "$expected_adapter" "$expected_simulator" "$expected_symbols" | LC_ALL=C sort)"

# The shipped binaries and their debug files are those of the build's kit.
for path in $adapter_binaries $simulator_binaries; do
  b="$(basename "$path")"
  cmp -s "$work/all/$top/$path" "$build/kit/bin/$b" || fail "$path of the kit is not the build's stripped $b"
  cmp -s "$work/all/$top/$path.debug" "$build/kit/symbols/$b.debug" || fail "$path.debug is not the build's"
done

# A session from the unpacked simulator archive alone: its own directory, no
# scenario or debug-output variables of the test's.
bin="$work/simulator/$top/simulator/bin"
names="$(sed -n 's/^[0-9a-f]\{6\}=\(.*\)$/\1/p' "$bin/MTKSdkConfig.ini")"
output="$(cd "$work/simulator/$top" &&
  env -u ZARN_SIM_SCENARIO -u ZARN_DEBUG_OUTPUT_FD "$emulator" simulator/bin/zarncm.exe session 2>&1 | tr -d '\r')"
status=$?  # the program's, through pipefail
echo "$output" | sed 's/^/    /'
[ "$status" -eq 0 ] || fail "zarncm session from the unpacked simulator archive exited with $status"
expect_lines "session from the simulator archive" "$output" '^ *1\. Initialise the adapter \.+ ok' \
  '^ *2\. Open the API \.+ ok' '^ *8\. Connect to .+ connected to ' '^ *13\. Release the adapter \.+ ok' \
  '^Session complete\.$'
joined="$(sed -n 's/^Joined \(.*\) through base station .*/\1/p' <<<"$output")"
grep -qxF -- "$joined" <<<"$names" ||
  fail "the session joined \"$joined\", not an operator named in the simulator's MTKSdkConfig.ini"
finish
