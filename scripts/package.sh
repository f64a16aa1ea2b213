#!/usr/bin/env bash
# Makes the release kit of the win32 build, one archive for each part:
#
#   zarnwimaxformtk-<version>-win32.zip            the adapter component: bin/ (the
#                                                  adapter, zarnlib.dll, a sample
#                                                  MTKSdkConfig.ini), include/,
#                                                  lib/, doc/
#   zarnwimaxformtk-<version>-win32-simulator.zip  the simulator component:
#                                                  simulator/bin/ (zarncm.exe, the
#                                                  simulated modem, copies of the
#                                                  adapter's bin/), simulator/doc/
#   zarnwimaxformtk-<version>-win32-symbols.zip    the symbols component: the debug
#                                                  information, one <binary>.debug
#                                                  file beside each binary
#
# each with a <zip>.sha256 file beside it, in build/package (or --output DIR).
# Each unpacks into the directory zarnwimaxformtk-<version>-win32/, the adapter
# archive alone, or with the others over it: then the folders are those of
# `cmake --install` with every component, and the symbols land beside the
# binaries they belong to.  The archives are reproducible: files in sorted
# order, no owners or extra fields, every date the commit's
# (SOURCE_DATE_EPOCH when set).
#
#   scripts/package.sh [--build-dir DIR] [--output DIR] [--no-build]
#
# --no-build packages the build tree as it is (it must be built).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

build=build/win32
out=build/package
do_build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift ;;
    --output) out="$2"; shift ;;
    --no-build) do_build=0 ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

if [ "$do_build" -eq 1 ]; then
  scripts/setup.sh
  cmake --preset win32 >/dev/null
  cmake --build "$build" -j 8 --target zarn_kit zarnwimaxformtk
fi
for tool in zip sha256sum; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "package.sh: $build is not a configured build tree" >&2; exit 1; }
[ -f "$build/bin/zarnwimaxformtk.dll" ] || { echo "package.sh: $build is not a win32 build tree" >&2; exit 1; }
name="zarnwimaxformtk-$version-win32"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)"
fi
# A zip entry's date cannot lie before 1980.
[ -n "$SOURCE_DATE_EPOCH" ] && [ "$SOURCE_DATE_EPOCH" -ge 315532800 ] || SOURCE_DATE_EPOCH=315532800

mkdir -p "$out"
out="$(cd "$out" && pwd)"
stage="$(mktemp -d "$out/.stage.XXXXXX")"
trap 'rm -rf "$stage"' EXIT

# STAGE_DIR ZIP COMPONENT...: installs the components into STAGE_DIR/$name
# and archives that directory.
pack() {
  local dir="$1" zipfile="$2"
  shift 2
  for component in "$@"; do
    cmake --install "$build" --prefix "$dir/$name" --component "$component" >/dev/null
  done
  find "$dir" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$out/$zipfile" "$out/$zipfile.sha256"
  (cd "$dir" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$out/$zipfile" -@)
  (cd "$out" && sha256sum "$zipfile" >"$zipfile.sha256")
  echo "$out/$zipfile"
}

pack "$stage/adapter" "$name.zip" adapter
pack "$stage/simulator" "$name-simulator.zip" simulator
pack "$stage/symbols" "$name-symbols.zip" symbols
