#!/usr/bin/env bash
# The win32 release kit as a host integrator gets it: scripts/package.sh makes
# both archives with their checksums; the kit holds the adapter and simulator
# components and nothing else, the symbols archive the debug information
# beside the binaries; the binaries are the build's stripped ones; unpacked
# into an empty directory, `zarncm session` runs from there under Wine with
# nothing else around it, naming operators from the kit's MTKSdkConfig.ini.
#
#   package_test.sh --source-dir DIR --build-dir DIR --work DIR --emulator WINE
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

while [ $# -gt 0 ]; do
  case "$1" in
    --source-dir) source="$2" ;;
    --build-dir) build="$2" ;;
    --work) work="$2" ;;
    --emulator) emulator="$2" ;;
    *) echo "package_test.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done

rm -rf "$work"
mkdir -p "$work/out" "$work/unpacked"
if ! "$source/scripts/package.sh" --no-build --build-dir "$build" --output "$work/out" >"$work/package.log" 2>&1; then
  fail "scripts/package.sh failed:"
  sed 's/^/    /' "$work/package.log"
  finish
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
top="zarnwimaxformtk-$version-win32"
kit="$top.zip" symbols="$top-symbols.zip"
expect_files "$work/out" "the package directory" "$(printf '%s\n' "$symbols" "$symbols.sha256" "$kit" "$kit.sha256")"
(cd "$work/out" && sha256sum -c "$kit.sha256" "$symbols.sha256") || fail "a checksum does not match its archive"

(cd "$work/unpacked" && unzip -q "$work/out/$kit") || fail "$kit does not unpack"
expect_files "$work/unpacked" "$kit" "$top/bin/MTKSdkConfig.ini
$top/bin/MTKWimaxSDK.dll
$top/bin/zarncm.exe
$top/bin/zarnlib.dll
$top/bin/zarnwimaxformtk.dll
$top/doc/using-the-adapter.md
$top/doc/zarncm.md
$top/include/zarnwimax.h
$top/lib/zarnwimaxformtk.def
$top/lib/zarnwimaxformtk.dll.a"
mkdir -p "$work/symbols"
(cd "$work/symbols" && unzip -q "$work/out/$symbols") || fail "$symbols does not unpack"
expect_files "$work/symbols" "$symbols" "$top/bin/MTKWimaxSDK.dll.debug
$top/bin/zarncm.exe.debug
$top/bin/zarnlib.dll.debug
$top/bin/zarnwimaxformtk.dll.debug"

# The shipped binaries and their debug files are those of the build's kit.
for b in MTKWimaxSDK.dll zarncm.exe zarnlib.dll zarnwimaxformtk.dll; do
  cmp -s "$work/unpacked/$top/bin/$b" "$build/kit/bin/$b" || fail "$b of the kit is not the build's stripped $b"
  cmp -s "$work/symbols/$top/bin/$b.debug" "$build/kit/symbols/$b.debug" || fail "$b.debug is not the build's"
done

# A session from the unpacked kit alone: its own directory, no scenario or
# debug-output variables of the test's.
names="$(sed -n 's/^[0-9a-f]\{6\}=\(.*\)$/\1/p' "$work/unpacked/$top/bin/MTKSdkConfig.ini")"
output="$(cd "$work/unpacked/$top" &&
  env -u ZARN_SIM_SCENARIO -u ZARN_DEBUG_OUTPUT_FD "$emulator" bin/zarncm.exe session 2>&1 | tr -d '\r')"
status=$?  # the program's, through pipefail
echo "$output" | sed 's/^/    /'
[ "$status" -eq 0 ] || fail "zarncm session from the unpacked kit exited with $status"
expect_lines "session from the kit" "$output" '^ *1\. Initialise the adapter \.+ ok' '^ *2\. Open the API \.+ ok' \
  '^ *8\. Connect to .+ connected to ' '^ *13\. Release the adapter \.+ ok' '^Session complete\.$'
joined="$(sed -n 's/^Joined \(.*\) through base station .*/\1/p' <<<"$output")"
grep -qxF -- "$joined" <<<"$names" ||
  fail "the session joined \"$joined\", not an operator named in the kit's MTKSdkConfig.ini"
finish
