#!/usr/bin/env bash
# Replays the fuzz corpus into the coverage build (clang source-based
# coverage) and prints the adapter's line and branch coverage (src/), and
# that of the parsers and the replay the other targets fuzz.
#
#   scripts/coverage.sh [DIR...]
#
# The corpus of each target is fuzz/corpus/<target>/ and, for each DIR given,
# DIR/<target>/ (scripts/fuzz.sh keeps what its runs add in build/fuzz/corpus).
# The merged profile is build/fuzz-coverage/profiles/merged.profdata, for
# llvm-cov-14 show.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
echo "== coverage: configure and build"
if ! cmake --preset fuzz-coverage >/dev/null || ! cmake --build --preset fuzz-coverage -j 8; then
  echo "== coverage: build failed"
  exit 1
fi

build=build/fuzz-coverage
profiles=$build/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
status=0
for target in adapter profile scenario replay trace_show; do
  dirs=("fuzz/corpus/$target")
  for dir in "$@"; do
    [ -d "$dir/$target" ] && dirs+=("$dir/$target")
  done
  inputs=$(find "${dirs[@]}" -maxdepth 1 -type f | wc -l)
  echo "== coverage: replaying $inputs inputs of $target (${dirs[*]})"
  # Every instrumented binary (the program, the adapter, zarnlib, the SDK)
  # writes a profile of its own.
  if ! LLVM_PROFILE_FILE="$profiles/$target-%m.profraw" env -u ZARN_DEBUG_OUTPUT_FD \
      "$build/bin/${target}_fuzzer" -runs=0 "${dirs[@]}" >"$profiles/$target.log" 2>&1; then
    echo "== coverage: the replay of $target failed (see $profiles/$target.log)"
    status=1
  fi
done
llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata" || exit 1

report() {  # binary, sources...
  local binary=$1
  shift
  llvm-cov-14 report "$binary" -instr-profile="$profiles/merged.profdata" "$@"
}
echo "== coverage: the adapter (src/)"
mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | sort)
report "$build/bin/zarnwimaxformtk.so" "${sources[@]}"
echo "== coverage: the profile reader (profile target)"
report "$build/bin/profile_fuzzer" zarnlib/profile_text.cpp
echo "== coverage: the scenario parser (scenario target)"
report "$build/bin/scenario_fuzzer" simulator/sim_model_scenario.cpp
echo "== coverage: the trace reader and the replay (replay target)"
report "$build/bin/replay_fuzzer" trace/json.cpp trace/vendor_trace.cpp simulator/sim_replay.cpp
echo "== coverage: the trace listing (trace_show target)"
report "$build/bin/trace_show_fuzzer" trace/json.cpp trace/vendor_trace.cpp trace/record_layouts.cpp tools/zarncm/trace_show.cpp
exit $status
