#!/usr/bin/env bash
# Checks that the win32 build is reproducible.  The committed sources (HEAD,
# or the commit given) are unpacked twice, into two directories of different
# names and depths, and built with the win32 preset in each; the shipped
# binaries as linked, as stripped, their debug information, both import
# libraries, the export definition file, the kit's README, the header's HTML
# reference and every release archive must be byte for byte the same.  The
# kit is packaged unsigned (a signature carries its signing time), whatever
# ZARN_SIGN_* variables are set.  Prints the checksum of each file compared;
# exits with 1 and names the files that differ otherwise.  scripts/test.sh
# runs it.
#
#   scripts/check-reproducible.sh [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:-HEAD}"
git rev-parse --verify -q "$commit^{commit}" >/dev/null || { echo "check-reproducible.sh: no commit $commit" >&2; exit 2; }
scripts/setup.sh

work="$(mktemp -d "${TMPDIR:-/tmp}/zarn-reproducible.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Both archives take their dates from the commit.
SOURCE_DATE_EPOCH="$(git log -1 --format=%ct "$commit")"
export SOURCE_DATE_EPOCH WINEDEBUG=-all
unset ZARN_SIGN_PKCS12 ZARN_SIGN_PASSWORD ZARN_SIGN_TIMESTAMP_URL

trees=("$work/a/zarnwimaxformtk" "$work/second/build-place/zarnwimaxformtk-again")
for tree in "${trees[@]}"; do
  echo "== building $(git rev-parse --short "$commit") in $tree"
  mkdir -p "$tree"
  git archive "$commit" | tar -x -C "$tree"
  (cd "$tree" &&
    cmake --preset win32 >/dev/null &&
    cmake --build --preset win32 -j 8 --target zarn_kit zarnwimaxformtk >/dev/null &&
    scripts/package.sh --no-build >/dev/null)
done

first="${trees[0]}" second="${trees[1]}"
html=build/win32/kit/doc/html
files="$(cd "$first" && ls build/win32/bin/{zarnwimaxformtk.dll,zarnlib.dll,MTKWimaxSDK.dll,zarncm.exe} \
  build/win32/lib/zarnwimaxformtk.dll.a build/win32/kit/zarnwimaxformtk.{def,lib} build/win32/kit/README.txt \
  build/win32/kit/bin/* build/win32/kit/symbols/* build/package/*.zip)"
differ=0
for file in $files; do
  if cmp -s "$first/$file" "$second/$file"; then
    echo "same     $(sha256sum <"$first/$file" | cut -c1-16)  $file"
  else
    echo "DIFFERS  $file: $(cmp "$first/$file" "$second/$file" 2>&1 | head -1)"
    differ=1
  fi
done
# The HTML reference: the same files, each the same; one line for all.
if diff -r "$first/$html" "$second/$html" >"$work/html.diff" 2>&1; then
  echo "same     $(find "$first/$html" -type f | wc -l) files   $html/"
else
  echo "DIFFERS  $html/:"
  head -20 "$work/html.diff" | sed 's/^/    /'
  differ=1
fi
if [ "$differ" -ne 0 ]; then
  echo "check-reproducible.sh: the two builds differ" >&2
  exit 1
fi
echo "check-reproducible.sh: both builds are byte for byte the same"
