# Helpers of the release-kit tests (sourced).

failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Ends the test: passes when nothing failed.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# The files below DIR, one relative path a line, sorted.
file_list() {
  (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

# Compares the files below DIR with the expected list (one path a line).
expect_files() {
  local dir="$1" what="$2" expected="$3" found
  found="$(file_list "$dir")"
  if [ "$found" != "$expected" ]; then
    fail "$what: the files differ from the expected ones (< expected, > found):"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$found") | grep '^[<>]' | sed 's/^/    /'
  fi
}

# Whether every line of the text $2 holds, in this order, the lines that match
# the extended regular expressions given after it; names the first one missing.
# Usage: expect_lines WHAT TEXT PATTERN...
expect_lines() {
  local what="$1" text="$2" pattern rest
  shift 2
  rest="$text"
  for pattern in "$@"; do
    local line
    line="$(printf '%s\n' "$rest" | grep -n -m1 -E -- "$pattern" | cut -d: -f1)"
    if [ -z "$line" ]; then
      fail "$what: no line matching /$pattern/ (in order)"
      return
    fi
    rest="$(printf '%s\n' "$rest" | tail -n +"$((line + 1))")"
  done
}

# The vendor SDK's functions, as the adapter declares them (one name a line).
# Usage: vendor_functions SOURCE_DIR
vendor_functions() {
  sed -n 's/^[[:space:]]*X(\([A-Za-z_][A-Za-z0-9_]*\),.*/\1/p' "$1/src/vendor/vendor_sdk.h" | LC_ALL=C sort
}

# The names a PE or ELF file exports (one a line, sorted); none for any other
# file.  Usage: exported_names OBJDUMP FILE
exported_names() {
  {
    "$1" -p "$2" 2>/dev/null | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
      sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p'
    "$1" -T "$2" 2>/dev/null | awk '/^[0-9a-f]+ / && !/\*UND\*/ { print $NF }'
  } | LC_ALL=C sort -u
}

# What goes beside a host holds nothing that answers as a modem: no file
# below DIR named as the vendor SDK (MTKWimaxSDK.*) or as the host tool
# (zarncm), none that exports a function of the vendor SDK.
# Usage: expect_no_modem WHAT DIR OBJDUMP SOURCE_DIR
expect_no_modem() {
  local what="$1" dir="$2" objdump="$3" functions file name shared
  functions="$(vendor_functions "$4")"
  if ! grep -qx ZarnCreateInterface <<<"$functions"; then
    fail "$what: the vendor SDK's functions were not read from $4/src/vendor/vendor_sdk.h"
    return
  fi
  while IFS= read -r file; do
    name="$(basename "$file" | tr 'A-Z' 'a-z')"
    case "$name" in
      mtkwimaxsdk.*) fail "$what: $file is named as the vendor SDK" ;;
      zarncm | zarncm.exe) fail "$what: $file is the host tool" ;;
    esac
    shared="$(LC_ALL=C comm -12 <(echo "$functions") <(exported_names "$objdump" "$dir/$file"))"
    [ -z "$shared" ] || fail "$what: $file exports functions of the vendor SDK: $(echo $shared)"
  done < <(file_list "$dir")
}
