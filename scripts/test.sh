#!/usr/bin/env bash
# Builds the win32, native (ASan+UBSan) and native-tsan (ThreadSanitizer)
# presets and runs their test suites, then a short fuzzing pass (fuzz
# preset), the interface reference and the reproducibility check.  Fails
# when any suite, fuzz target or check fails.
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
# The benchmarks are built, never run (scripts/bench.sh runs them).
echo "== bench: configure and build"
if ! cmake --preset bench >/dev/null || ! cmake --build --preset bench -j "$(nproc)"; then
  echo "== bench: build failed"
  status=1
fi
# A short bounded pass over the fuzz targets (20 s each), so that a
# regression the fuzzers catch fails the run.
scripts/fuzz.sh 20 || status=1

# The reference of the public header: Doxygen, every warning an error.
echo "== docs: interface reference"
scripts/docs.sh || status=1

# Two builds of the committed sources, in two directories, byte for byte the
# same (about 35 s).
echo "== reproducibility"
scripts/check-reproducible.sh || status=1

# End the Wine server of the prefix the win32 tests ran in, and only that one.
WINEPREFIX="$PWD/build/win32/wineprefix" wineserver -k 2>/dev/null || true
exit $status
