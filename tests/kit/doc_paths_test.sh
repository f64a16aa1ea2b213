#!/usr/bin/env bash
# Every path a shipped document names is in the unpacked kit.  Reads each
# DOC (a path below KIT, the kit's top folder) word by word and takes as a
# path:
#   - a word with a forward slash that ends in one (a folder: `bin/`), whose
#     last part has an extension (`doc/html/index.html`) or that has three
#     parts or more (`build/win32/bin`);
#   - a bare file name with the extension of a document, a source or a
#     library (.md .txt .html .h .c .lib .a .def).
# A part in angle brackets is a placeholder (`<binary>.debug`) and matches
# any name.  A path is looked for below KIT, then beside the document; a
# first part naming the kit's own folder (`zarnwimaxformtk-<version>-win32/`)
# is the kit; a bare name may stand anywhere in the kit.  Not paths: URLs,
# absolute paths, words with $, %, {, \, :, # or *, a whole word in angle
# brackets (<stdint.h>), fractions and units (3/4, kB/s).  Paths into the
# source or build tree (scripts/docs.sh, build/win32/bin) are not in the kit
# and fail.  Each document must name at least one path.
#
#   doc_paths_test.sh KIT DOC...
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

kit="$(cd "$1" && pwd)" || { echo "doc_paths_test.sh: no kit $1" >&2; exit 2; }
shift
shopt -s nullglob

# The words of FILE that name paths, one "LINE<TAB>KIND<TAB>WORD" a line,
# KIND "path" or "name".
path_words() {
  awk '
    {
      line = $0
      gsub(/[`"'\''()\[\]|=,;!?*]/, " ", line)
      n = split(line, words, /[ \t]+/)
      for (i = 1; i <= n; i++) {
        w = words[i]
        sub(/[.:]+$/, "", w)
        if (w == "" || w ~ /^[<].*[>]$/) continue
        if (w ~ /[$%{}\\:#@]/ || w ~ /^[\/~.-]*$/ || w ~ /^[\/~-]/) continue
        if (w !~ /^[A-Za-z0-9_.<]/) continue
        if (index(w, "/") > 0) {
          parts = split(w, segment, "/")
          last = segment[parts]
          if (w ~ /\/$/ || last ~ /[^.]\.[A-Za-z0-9]+$/ || parts >= 3) print NR "\tpath\t" w
        } else if (w ~ /^[A-Za-z0-9_<][A-Za-z0-9_.<>-]*\.(md|txt|html|h|c|lib|a|def)$/) {
          print NR "\tname\t" w
        }
      }
    }' "$1"
}

# A word as a glob: placeholders <...> match any name.
as_glob() { sed 's/<[^>]*>/*/g' <<<"$1"; }

# Whether the glob GLOB names something that exists (a folder when it ends
# in a slash).
exists() {
  local glob="$1" match
  for match in $glob; do
    if [ "${glob%/}" != "$glob" ]; then
      [ -d "$match" ] && return 0
    else
      [ -e "$match" ] && return 0
    fi
  done
  return 1
}

top_name="$(basename "$kit")"
for doc in "$@"; do
  file="$kit/$doc"
  if [ ! -f "$file" ]; then
    fail "$doc is not in the kit"
    continue
  fi
  dir="$(dirname "$file")"
  named=0 missing=0
  while IFS=$'\t' read -r line kind word; do
    named=$((named + 1))
    glob="$(as_glob "$word")"
    found=1
    if [ "$kind" = name ]; then
      [ -n "$(find "$kit" -name "$glob" -print -quit)" ] || found=0
    else
      first="${glob%%/*}" rest="${glob#*/}"
      # shellcheck disable=SC2053  # the first part is a glob
      if exists "$kit/$glob" || exists "$dir/$glob"; then
        :
      elif [[ "$top_name" == $first ]] && { [ -z "$rest" ] || exists "$kit/$rest"; }; then
        :
      else
        found=0
      fi
    fi
    if [ "$found" -eq 0 ]; then
      fail "$doc:$line names $word, which the kit does not hold"
      missing=$((missing + 1))
    fi
  done < <(path_words "$file")
  [ "$named" -gt 0 ] || fail "$doc names no path at all (is the reading of its words broken?)"
  echo "$doc: $named paths named, $((named - missing)) found in the kit"
done
finish
