#!/usr/bin/env bash
# Builds the HTML reference of the adapter's interface with Doxygen, from the
# public header include/zarnwimax.h and docs/using-the-adapter.md, into
# build/docs/html (or the directory given).  Fails on any Doxygen warning
# (an export, record field, value or parameter without its description, a
# broken reference), and when an export of the adapter is missing from the
# header's reference.
#
#   scripts/docs.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v doxygen >/dev/null; then
  scripts/setup.sh
fi

out="${1:-build/docs}"
version="$(sed -n 's/^project(zarnwimaxformtk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
mkdir -p "$out"

# Every export is in the reference: those with a body declared in the
# header, the not-supported ones in its list.
missing=0
for list in src/*/exports.list; do
  while read -r entry; do
    name="${entry%%=*}"
    case "$name" in
      ''|'#'*) continue ;;
      # Exported under a decorated name: the header names it for binding.
      '?'*) pattern="ZARNWIMAX_MRU_SCAN_PARAM_EXPORT \"$name\"" ;;
      *) pattern="ZARNWIMAX_CALL $name(" ;;
    esac
    if ! grep -Fq "$pattern" include/zarnwimax.h; then
      echo "docs: $name (exported, $list) is not described in include/zarnwimax.h" >&2
      missing=1
    fi
  done < "$list"
done
for name in $(sed -n '/^#define ZARNWIMAX_NOT_SUPPORTED_EXPORTS(X)/,/[^\\]$/s/.*X(\([A-Za-z]*\)).*/\1/p' include/zarnwimax.h); do
  if ! grep -Eq "^ \* - $name\$" include/zarnwimax.h; then
    echo "docs: $name (not supported) is missing from the list in include/zarnwimax.h" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1

log="$out/doxygen-warnings.log"
rm -rf "$out/html"
if ! { cat docs/Doxyfile
       echo "PROJECT_NUMBER = $version"
       echo "OUTPUT_DIRECTORY = $out"
       echo "WARN_LOGFILE = $log"
     } | doxygen - >/dev/null; then
  cat "$log" >&2
  echo "docs: doxygen failed (warnings are errors)" >&2
  exit 1
fi
if [ -s "$log" ]; then
  cat "$log" >&2
  echo "docs: doxygen warned (warnings are errors)" >&2
  exit 1
fi
echo "docs: $out/html/index.html"
