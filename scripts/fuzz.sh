#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target for SECONDS seconds with
# its corpus, then prints per target the executions, exec/s and failures.
# Fails (exit 1) when a target reports a crash, a leak, a timeout or any
# sanitizer report, or when a target cannot run.
#
#   scripts/fuzz.sh [SECONDS] [--workers N] [TARGET...]
#
# SECONDS: time per target (default 60).  --workers N: fuzzing processes per
# target, sharing one corpus (default 1).  TARGET: adapter, profile,
# scenario, replay, trace_show (default all).  The seeds are
# fuzz/corpus/<target>/; what the run adds is kept in
# build/fuzz/corpus/<target>/ for the next run and for scripts/coverage.sh;
# failing inputs and the logs land in build/fuzz/runs/<target>/.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=60
workers=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --workers) workers="${2:?--workers takes a number}"; shift 2 ;;
    --workers=*) workers="${1#--workers=}"; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    [0-9]*) seconds="$1"; shift ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(adapter profile scenario replay trace_show)
case "$seconds$workers" in *[!0-9]*) echo "fuzz.sh: SECONDS and --workers take whole numbers" >&2; exit 2 ;; esac

scripts/setup.sh || exit 1
echo "== fuzz: configure and build"
if ! cmake --preset fuzz >/dev/null || ! cmake --build --preset fuzz -j 8; then
  echo "== fuzz: build failed"
  exit 1
fi

bin=build/fuzz/bin
status=0
total=0
summary=()
for target in "${targets[@]}"; do
  program="$bin/${target}_fuzzer"
  seeds="fuzz/corpus/$target"
  if [ ! -x "$program" ] || [ ! -d "$seeds" ]; then
    echo "fuzz.sh: no target $target" >&2
    status=1
    continue
  fi
  # The trace targets read JSON lines: libFuzzer mutates with the format's words too.
  options=()
  case "$target" in replay|trace_show) options=(-dict=fuzz/trace.dict) ;; esac
  work="build/fuzz/corpus/$target"
  runs="build/fuzz/runs/$target"
  rm -rf "$runs"
  mkdir -p "$work" "$runs"
  echo "== fuzz: $target, ${seconds}s, $workers worker(s)"
  pids=()
  for ((w = 1; w <= workers; w++)); do
    # No debugger-output descriptor: the adapter's log is formatted and
    # delivered nowhere.
    env -u ZARN_DEBUG_OUTPUT_FD "$program" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$runs/" "${options[@]}" "$work" "$seeds" >"$runs/worker-$w.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

  executions=0
  for log in "$runs"/worker-*.log; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    executions=$((executions + ${n:-0}))
  done
  artifacts=$(find "$runs" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  reports=$(grep -lE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:' \
    "$runs"/worker-*.log 2>/dev/null | wc -l)
  rate=$((seconds > 0 ? executions / seconds : executions))
  failures=$((artifacts > reports ? artifacts : reports))
  [ "$failed" -eq 0 ] || [ "$failures" -gt 0 ] || failures=1
  line=$(printf '%-10s %12d executions %9d exec/s %6ds %3d failure(s)' "$target" "$executions" "$rate" "$seconds" \
    "$failures")
  echo "$line"
  summary+=("$line")
  total=$((total + executions))
  if [ "$failures" -gt 0 ]; then
    status=1
    echo "== fuzz: $target failed; logs and inputs in $runs:"
    grep -hE 'ERROR:|runtime error:|SUMMARY:|host:|fuzzing SDK:|profile reader:|scenario parser:|replay:|trace show:|Test unit written' \
      "$runs"/worker-*.log | head -n 20
  fi
done

echo "== fuzz: summary"
printf '%s\n' "${summary[@]}"
echo "all targets: $total executions"
exit $status
