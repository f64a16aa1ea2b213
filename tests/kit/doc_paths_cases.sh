#!/usr/bin/env bash
# doc_paths_test.sh over a small kit of its own: a document that names paths
# the kit holds and paths it does not, one case a line.  Every missing path
# must be named in a failure, and nothing else; a document without a path
# fails too.
#
#   doc_paths_cases.sh WORK
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

work="$1"
rm -rf "$work"
kit="$work/product-1.0-win32"
mkdir -p "$kit/bin" "$kit/doc/html" "$kit/simulator/bin" "$kit/examples"
touch "$kit/bin/product.dll" "$kit/bin/product.dll.debug" "$kit/doc/guide.md" "$kit/doc/html/index.html" \
  "$kit/simulator/bin/tool.exe" "$kit/examples/host.c" "$kit/README.txt"

# A word the document holds (it may hold single blanks), two blanks or more,
# and whether the kit holds what it names ("found"), lacks it ("missing") or
# the word is no path ("-").
cases='bin/                                    found
`doc/html/index.html`                   found
[the guide](guide.md)                   found
simulator/bin/tool.exe,                 found
`product-<version>-win32/`              found
bin/<binary>.debug                      found
`host.c`                                found
(see README.txt).                       found
scripts/docs.sh                         missing
`build/win32/bin`                       missing
[elsewhere](../src/vendor/vendor_sdk.h) missing
doc/missing.md                          missing
`tests/`                                missing
gone.h                                  missing
https://example.org/a/b.html            -
/usr/include/stdio.h                    -
<stdint.h>                              -
C:\Program Files\x\y.dll                -
%TEMP%\a\b.jsonl                        -
$PWD/quiet.scenario                     -
3/4                                     -
kB/s                                    -
and/or                                  -
IZarn::Init                             -'
{
  echo "# A guide"
  while IFS= read -r entry; do
    echo "Line: $(sed 's/  *[^ ]*$//' <<<"$entry") ends here."
  done <<<"$cases"
} >"$kit/doc/guide.md"

output="$(bash "$here/doc_paths_test.sh" "$kit" doc/guide.md 2>&1)"
status=$?
echo "$output" | sed 's/^/    /'
[ "$status" -ne 0 ] || fail "the check passed a document that names missing paths"
flagged="$(sed -n 's/^FAIL: doc\/guide\.md:[0-9]* names \(.*\), which the kit does not hold$/\1/p' <<<"$output" |
  LC_ALL=C sort)"
# The missing words as the check names them: without quotes, punctuation
# and a link's text.
expected="$(sed -n 's/  *missing$//p' <<<"$cases" | sed 's/^\[[^]]*\](\(.*\))$/\1/; s/[`,]//g' | LC_ALL=C sort)"
[ "$flagged" = "$expected" ] || {
  fail "the check flagged other paths than the missing ones (< missing, > flagged):"
  diff <(echo "$expected") <(echo "$flagged") | grep '^[<>]' | sed 's/^/    /'
}
counted="$(sed -n 's/^doc\/guide\.md: \([0-9]*\) paths named.*/\1/p' <<<"$output")"
[ "$counted" = "$(grep -cv ' -$' <<<"$cases")" ] ||
  fail "the check took $counted words for paths, not the $(grep -cv ' -$' <<<"$cases") of the cases"

# A document that names nothing fails: its words were not read.
echo "No path here." >"$kit/doc/empty.md"
bash "$here/doc_paths_test.sh" "$kit" doc/empty.md >/dev/null 2>&1 && fail "a document naming no path passed"
# So does a document the kit lacks.
bash "$here/doc_paths_test.sh" "$kit" doc/absent.md >/dev/null 2>&1 && fail "a document missing from the kit passed"
finish
