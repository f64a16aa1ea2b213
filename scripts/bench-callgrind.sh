#!/usr/bin/env bash
# Instruction counts of the native benchmark cases under callgrind (which
# counts instructions the same whatever else the machine runs): per call, the
# adapter's side, the floor's, their ratio and the difference.  Builds the
# bench preset first.  Valgrind counts user-space instructions only: a
# system call counts as the few instructions that make it, and a clear done
# with "rep stosb" as one instruction per byte.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null || exit 1
if ! cmake --preset bench >/dev/null || ! cmake --build --preset bench -j "$(nproc)" >/dev/null; then
  echo "bench-callgrind.sh: the bench preset does not build" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/callgrind.out" \
    build/bench/bin/zarn_bench --instructions >"$out/cases.txt" 2>"$out/valgrind.log"; then
  echo "bench-callgrind.sh: callgrind failed; see its log:" >&2
  cat "$out/valgrind.log" >&2
  exit 1
fi
echo "| export | case | adapter (instructions) | floor (instructions) | ratio | difference |"
echo "|---|---|---:|---:|---:|---:|"
# Each dump is named "case <i> <side> <runs>" and totals the calls collected.
for dump in "$out"/callgrind.out.*; do
  awk '/^desc: Trigger: Client Request: case / {c = $6; s = $7; r = $8} /^summary:/ {t = $2}
       END {if (c != "") printf "%s %s %.1f\n", c, s, t / r}' "$dump"
done | awk -F'\t' -v cases="$out/cases.txt" '
  BEGIN { while ((getline line < cases) > 0) { split(line, f, "\t"); if (f[1] == "case") { name[f[2]] = f[3] " | " f[4]; order[n++] = f[2] } } FS = " " }
  { value[$1, $2] = $3 }
  END { for (i = 0; i < n; ++i) { c = order[i]; a = value[c, "adapter"]; fl = value[c, "floor"];
          printf "| %s | %.0f | %.0f | %.2f | %.0f |\n", name[c], a, fl, (fl > 0 ? a / fl : 0), a - fl } }'
