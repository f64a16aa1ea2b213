#!/usr/bin/env bash
# A host linked against the adapter's import library, started by Wine from a
# directory where neither it nor the current directory nor PATH holds the
# adapter: the loader ends it before it runs, and a Linux shell sees the low
# byte of STATUS_DLL_NOT_FOUND (0xC0000135) as its exit status, with nothing
# printed while WINEDEBUG is -all.
#
#   linked_host_exit.sh HOST WINE
set -uo pipefail
host="$1"
wine="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$host" "$work/"
output="$(cd "$work" && WINEDEBUG=-all "$wine" "./$(basename "$host")" 2>&1)"
status=$?
if [ "$status" -ne 53 ] || [ -n "$output" ]; then
  echo "FAIL: the linked host exited with $status (expected 53), printing:"
  echo "$output"
  exit 1
fi
echo "ok: exit status 53, nothing printed"
