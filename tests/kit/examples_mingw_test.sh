#!/usr/bin/env bash
# The examples built as the kit's README tells, from the unpacked kit alone:
# `make` in examples/ with the Makefile as shipped (mingw-w64), then each
# program put into simulator/bin/ and run there under Wine: the minimal host
# runs a whole session, the linked host all of its steps.
#
#   examples_mingw_test.sh --kit DIR --work DIR --emulator WINE
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

read_options "kit work emulator" "$@"

rm -rf "$work"
mkdir -p "$work"
cp -a "$kit" "$work/kit"
if ! make -C "$work/kit/examples" >"$work/make.log" 2>&1; then
  fail "make in the kit's examples/ failed:"
  sed 's/^/    /' "$work/make.log"
  finish
fi
cat "$work/make.log"
for program in minimal_host.exe linked_host.exe; do
  [ -f "$work/kit/examples/$program" ] || fail "make did not build $program"
done

run_beside "$emulator" "$work/kit/simulator/bin" "$work/kit/examples/minimal_host.exe"
expect_minimal_host "minimal_host.exe (mingw-w64) in simulator/bin/"
run_beside "$emulator" "$work/kit/simulator/bin" "$work/kit/examples/linked_host.exe"
expect_linked_host "linked_host.exe (mingw-w64) in simulator/bin/" modem

# make clean leaves the folder as shipped.
make -C "$work/kit/examples" clean >/dev/null 2>&1 || fail "make clean failed"
expect_files "$work/kit/examples" "examples/ after make clean" "$(file_list "$kit/examples")"
finish
