#!/usr/bin/env bash
# Makes the release kit of the win32 build, one archive for each part:
#
#   zarnwimaxformtk-<version>-win32.zip            the adapter component: README.txt,
#                                                  bin/ (the adapter, zarnlib.dll,
#                                                  a sample MTKSdkConfig.ini),
#                                                  include/, lib/ (both import
#                                                  libraries), doc/ (the guides,
#                                                  html/), examples/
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
# binaries they belong to.  Unsigned, the archives are reproducible: files in
# sorted order, no owners or extra fields, every date the commit's
# (SOURCE_DATE_EPOCH when set).
#
#   scripts/package.sh [--build-dir DIR] [--output DIR] [--no-build]
#
# --no-build packages the build tree as it is (it must be built).
#
# Signing: with ZARN_SIGN_PKCS12 set to a PKCS#12 file (certificate and key),
# every .dll and .exe of the kit gets an Authenticode signature (SHA-256,
# osslsigncode); ZARN_SIGN_PASSWORD holds the file's password (none when
# unset), and ZARN_SIGN_TIMESTAMP_URL, when set, names an RFC 3161 time-stamp
# server that stamps each signature.  The password reaches osslsigncode
# through a file descriptor, never on a command line, and is kept out of its
# environment.  Without ZARN_SIGN_PKCS12 the kit is unsigned; the script
# says which.  A signature that cannot be made fails the script, and no
# archive is left behind.  The debug files of the symbols archive are not
# signed: they are no programs.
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
tools=(zip sha256sum)
[ -z "${ZARN_SIGN_PKCS12:-}" ] || tools+=(osslsigncode)
for tool in "${tools[@]}"; do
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

# The parts: stage directory, archive and the components it holds.
parts=(
  "adapter $name.zip adapter"
  "simulator $name-simulator.zip simulator"
  "symbols $name-symbols.zip symbols"
)
# Nothing of an earlier run stays to be taken for this one's.
for part in "${parts[@]}"; do
  read -r _ zipfile _ <<<"$part"
  rm -f "$out/$zipfile" "$out/$zipfile.sha256"
done
if [ -n "${ZARN_SIGN_PKCS12:-}" ] && [ ! -r "$ZARN_SIGN_PKCS12" ]; then
  echo "package.sh: ZARN_SIGN_PKCS12 names $ZARN_SIGN_PKCS12, which cannot be read" >&2
  exit 1
fi

# FILE: signs FILE in place.  The password goes to osslsigncode on descriptor
# 3 (a pipe: a here-string), read with -readpass.
sign() {
  local file="$1" args=(sign -pkcs12 "$ZARN_SIGN_PKCS12" -readpass /dev/fd/3 -h sha256 -n "zarnwimaxformtk $version")
  [ -z "${ZARN_SIGN_TIMESTAMP_URL:-}" ] || args+=(-ts "$ZARN_SIGN_TIMESTAMP_URL")
  if ! env -u ZARN_SIGN_PASSWORD osslsigncode "${args[@]}" -in "$file" -out "$file.signed" \
      >"$stage/sign.log" 2>&1 3<<<"${ZARN_SIGN_PASSWORD:-}"; then
    sed 's/^/    /' "$stage/sign.log" >&2
    echo "package.sh: signing ${file#"$stage/"} failed" >&2
    return 1
  fi
  mv -f "$file.signed" "$file"
}

for part in "${parts[@]}"; do
  read -r dir _ components <<<"$part"
  for component in $components; do
    cmake --install "$build" --prefix "$stage/$dir/$name" --component "$component" >/dev/null
  done
done

if [ -n "${ZARN_SIGN_PKCS12:-}" ]; then
  mapfile -d '' binaries < <(find "$stage" \( -name '*.dll' -o -name '*.exe' \) -type f -print0 | LC_ALL=C sort -z)
  for file in "${binaries[@]}"; do
    sign "$file" || exit 1
  done
  stamped="${ZARN_SIGN_TIMESTAMP_URL:+, time-stamped by $ZARN_SIGN_TIMESTAMP_URL}"
  echo "package.sh: signed ${#binaries[@]} binaries with the certificate of $ZARN_SIGN_PKCS12$stamped"
else
  echo "package.sh: unsigned (ZARN_SIGN_PKCS12 names no certificate)"
fi

for part in "${parts[@]}"; do
  read -r dir zipfile _ <<<"$part"
  find "$stage/$dir" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$stage/$dir" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$out/$zipfile" -@)
  (cd "$out" && sha256sum "$zipfile" >"$zipfile.sha256")
  echo "$out/$zipfile"
done
