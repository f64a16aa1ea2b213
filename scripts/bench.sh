#!/usr/bin/env bash
# Builds the benchmarks and prints one table (export, case, adapter, floor,
# ratio): the native cases (bench preset, Google Benchmark) and the Wine
# cases (win32 preset, zarn_wine_bench.exe under Wine), each against a floor
# measured in the same run, then the machine they ran on.
#
#   scripts/bench.sh [--native-only] [Google Benchmark flags]
#
# Times are the least CPU time per call of five interleaved repetitions
# (native) or the least wall time per call of five batches (Wine); the
# instruction counts of the same cases come from scripts/bench-callgrind.sh.
set -uo pipefail
cd "$(dirname "$0")/.."
wine_too=1
if [ "${1:-}" = "--native-only" ]; then wine_too=0; shift; fi
scripts/setup.sh >/dev/null || exit 1
export WINEDEBUG=-all

if ! cmake --preset bench >/dev/null || ! cmake --build --preset bench -j "$(nproc)" >/dev/null; then
  echo "bench.sh: the bench preset does not build" >&2
  exit 1
fi
native=$(build/bench/bin/zarn_bench "$@") || { echo "bench.sh: the native benchmarks failed" >&2; exit 1; }

wine_rows=""
if [ $wine_too -eq 1 ]; then
  if cmake --preset win32 >/dev/null && cmake --build --preset win32 -j "$(nproc)" >/dev/null; then
    export WINEPREFIX="$PWD/build/win32/wineprefix"
    [ -d "$WINEPREFIX" ] || { wineboot --init >/dev/null 2>&1; wineserver -w; }
    wine_rows=$(wine build/win32/bin/zarn_wine_bench.exe | tr -d '\r' | grep '^| ' | tail -n +3) ||
      echo "bench.sh: the Wine benchmarks failed" >&2
    wineserver -k 2>/dev/null || true
  else
    echo "bench.sh: the win32 preset does not build; Wine cases left out" >&2
  fi
fi

echo "$native" | grep '^| ' | head -2
echo "$native" | grep '^| ' | tail -n +3
[ -n "$wine_rows" ] && echo "$wine_rows"
echo
cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
echo "Measured on: $cpu, $(nproc) cores, $(free -g | awk '/Mem:/ {print $2}') GiB, $(uname -sr), $(wine --version 2>/dev/null || echo 'no Wine')."
