#!/usr/bin/env bash
# Builds the win32, native (ASan+UBSan) and native-tsan (ThreadSanitizer)
# presets and runs their test suites.  Fails when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
export WINEDEBUG=-all

status=0
for preset in win32 native native-tsan; do
  echo "== $preset: configure and build"
  if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$(nproc)"; then
    echo "== $preset: tests"
    ctest --preset "$preset" || status=1
  else
    echo "== $preset: build failed"
    status=1
  fi
done

# The reference of the public header: Doxygen, every warning an error.
echo "== docs: interface reference"
scripts/docs.sh || status=1

wineserver -k 2>/dev/null || true
exit $status
