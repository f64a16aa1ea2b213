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
