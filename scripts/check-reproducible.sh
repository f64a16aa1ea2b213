#!/usr/bin/env bash
# Checks that the win32 build is reproducible.  The committed sources (HEAD,
# or the commit given) are unpacked twice, into two directories of different
# names and depths, and built with the win32 preset in each; the shipped
# binaries as linked, as stripped, their debug information, the import library,
# the export definition file and both release archives must be byte for byte
# the same.  Prints the checksum of each file compared; exits with 1 and names
# the files that differ otherwise.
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
files="$(cd "$first" && ls build/win32/bin/{zarnwimaxformtk.dll,zarnlib.dll,MTKWimaxSDK.dll,zarncm.exe} \
  build/win32/lib/zarnwimaxformtk.dll.a build/win32/kit/zarnwimaxformtk.def build/win32/kit/bin/* \
  build/win32/kit/symbols/* build/package/*.zip)"
differ=0
for file in $files; do
  if cmp -s "$first/$file" "$second/$file"; then
    echo "same     $(sha256sum <"$first/$file" | cut -c1-16)  $file"
  else
    echo "DIFFERS  $file: $(cmp "$first/$file" "$second/$file" 2>&1 | head -1)"
    differ=1
  fi
done
if [ "$differ" -ne 0 ]; then
  echo "check-reproducible.sh: the two builds differ" >&2
  exit 1
fi
echo "check-reproducible.sh: both builds are byte for byte the same"
