#!/usr/bin/env bash
# The main demonstration: installs what building needs (scripts/setup.sh),
# builds the win32 preset and runs `zarncm session` under Wine against the
# simulated modem's built-in scenario: which networks there are, which one it
# joins, how good the link is.
#
#   scripts/session.sh [--native] [SESSION OPTIONS]
#
# --native (or ZARNCM_PRESET=native) runs the native build instead; other
# arguments go to `zarncm session` (for example --operator "Meridian Air").
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${ZARNCM_PRESET:-win32}"
args=()
for arg in "$@"; do
  case "$arg" in
    --native) preset=native ;;
    --win32) preset=win32 ;;
    *) args+=("$arg") ;;
  esac
done
case "$preset" in
  win32|native|native-tsan) ;;
  *) echo "session.sh: unknown preset \"$preset\" (win32 or native)" >&2; exit 2 ;;
esac

scripts/setup.sh
echo "== building the $preset preset" >&2
# The build is quiet when it succeeds; when it fails its output says why.
build_log="$(mktemp)"
trap 'rm -f "$build_log"' EXIT
if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$(nproc)" --target zarncm; } >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "session.sh: the $preset build failed" >&2
  exit 1
fi
rm -f "$build_log"
trap - EXIT

# The built-in scenario, whatever the environment names.
unset ZARN_SIM_SCENARIO
if [ "$preset" = win32 ]; then
  export WINEDEBUG=-all
  exec wine "build/win32/bin/zarncm.exe" session "${args[@]}"
fi
exec "build/$preset/bin/zarncm" session "${args[@]}"
