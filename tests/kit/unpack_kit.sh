#!/usr/bin/env bash
# Makes the win32 release kit of the build tree, unsigned, and unpacks every
# archive into WORK/kit, as an integrator does: the kit's folder is then
# WORK/kit/zarnwimaxformtk-<version>-win32.  The tests of the unpacked kit
# read it there, each from a copy of its own when it writes.
#
#   unpack_kit.sh --source-dir DIR --build-dir DIR --work DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

read_options "source-dir=source build-dir=build work" "$@"

rm -rf "$work"
mkdir -p "$work/out" "$work/kit"
if ! env -u ZARN_SIGN_PKCS12 "$source/scripts/package.sh" --no-build --build-dir "$build" --output "$work/out" \
    >"$work/package.log" 2>&1; then
  sed 's/^/    /' "$work/package.log"
  echo "unpack_kit.sh: scripts/package.sh failed"
  exit 1
fi
for zip in "$work"/out/*.zip; do
  (cd "$work/kit" && unzip -q "$zip") || { echo "unpack_kit.sh: $zip does not unpack"; exit 1; }
done
ls -d "$work"/kit/*/
