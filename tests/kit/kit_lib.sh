# Helpers of the release-kit tests (sourced).

failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Reads the arguments --OPTION VALUE... of a test script into shell
# variables.  KNOWN names the options, blank-separated, each as OPTION (the
# variable is OPTION with its dashes as underscores) or OPTION=VARIABLE; an
# option not in KNOWN, or one without a value, ends the script with 2.
# Usage: read_options KNOWN "$@"
read_options() {
  local known=" $1 " option entry variable
  shift
  while [ $# -gt 0 ]; do
    option="${1#--}"
    entry="$(tr ' ' '\n' <<<"$known" | grep -m1 -E "^$option(=|\$)")"
    if [ "${1:0:2}" != -- ] || [ -z "$entry" ]; then
      echo "$(basename "$0"): unknown argument $1" >&2
      exit 2
    fi
    [ $# -ge 2 ] || { echo "$(basename "$0"): $1 needs a value" >&2; exit 2; }
    variable="${entry#*=}"
    variable="${variable//-/_}"
    printf -v "$variable" '%s' "$2"
    shift 2
  done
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

# The files the win32 adapter component holds beyond those of both
# platforms (one path a line): the kit's README, the import libraries and
# the definition file, the example hosts, and the header's HTML reference as
# the build made it in BUILD_DIR/kit/doc/html.
# Usage: kit_win32_adapter_extras BUILD_DIR
kit_win32_adapter_extras() {
  printf '%s\n' README.txt examples/Makefile examples/linked_host.c examples/minimal_host.c \
    lib/zarnwimaxformtk.def lib/zarnwimaxformtk.dll.a lib/zarnwimaxformtk.lib
  [ -f "$1/kit/doc/html/index.html" ] && file_list "$1/kit/doc/html" | sed 's|^|doc/html/|'
}

# Runs the program PROGRAM as a host put into DIR: a copy of it beside the
# files there (removed afterwards), started from DIR with EMULATOR (empty:
# none), without the test's scenario or debug-output variables.  Sets output
# (carriage returns dropped) and status; prints the output indented.
# Usage: run_beside EMULATOR DIR PROGRAM
run_beside() {
  local emulator="$1" dir="$2" name
  name="$(basename "$3")"
  cp "$3" "$dir/$name"
  output="$(cd "$dir" && env -u ZARN_SIM_SCENARIO -u ZARN_DEBUG_OUTPUT_FD $emulator "./$name" 2>&1 | tr -d '\r')"
  status=$?  # the program's, through pipefail
  rm -f "$dir/$name"
  printf '%s\n' "$output" | sed 's/^/    /'
}

# Whether the output and status of examples/minimal_host.c show a whole
# session against the simulated modem's built-in scenario: exit 0, every step
# done, in order, and a connection to the network it listed first.
# Usage: expect_minimal_host WHAT (reads output and status)
expect_minimal_host() {
  local what="$1" first
  [ "$status" -eq 0 ] || fail "$what: the minimal host exited with $status"
  expect_lines "$what" "$output" \
    '^loaded zarnwimaxformtk\.(dll|so)$' \
    '^ZarnWiMaxSDKInit +ok ' \
    '^ZarnWiMaxAPIOpen +ok ' \
    '^    vendor SDK [0-9]+\.[0-9]+$' \
    '^ZarnWiMaxGetListDevice +ok ' \
    '^    device 0: .+' \
    '^ZarnWiMaxDeviceOpen +ok ' \
    '^ZarnWiMaxControlPower +ok ' \
    '^ZarnWiMaxGetNetworkList +ok ' \
    '^    network 0: .+ RSSI -?[0-9]+ dBm, CINR -?[0-9]+ dB$' \
    '^    connecting to .+' \
    '^ZarnWiMaxConnectToNetwork +ok ' \
    '^ZarnWiMaxGetDeviceStatus +ok ' \
    '^    device status 7$' \
    '^ZarnWiMaxGetLinkStatus +ok ' \
    '^    operator .+, RSSI -?[0-9]+ dBm, CINR -?[0-9]+ dB$' \
    '^    downlink .+' \
    '^    uplink .+' \
    '^ZarnWiMaxDisconnectFromNetwork +ok ' \
    '^ZarnWiMaxGetDeviceStatus +ok ' \
    '^    device status 4$' \
    '^ZarnWiMaxDeviceClose +ok ' \
    '^ZarnWiMaxAPIClose +ok ' \
    '^ZarnWiMaxSDKUninit +ok ' \
    '^session complete$'
  if grep -q 'FAILED\|missing' <<<"$output"; then fail "$what: a step failed"; fi
  # The host connected to the network it listed first, and the link shows it.
  first="$(sed -n 's/^    network 0: \(.*[^ ]\) *RSSI .*/\1/p' <<<"$output")"
  grep -qxF "    connecting to $first" <<<"$output" || fail "$what: the host did not connect to the first network ($first)"
  grep -qF "    operator $first, " <<<"$output" || fail "$what: the link status does not show the first network ($first)"
}

# Whether the output and status of examples/linked_host.c show its steps
# against a modem (WHERE "modem": every one done, exit 0) or in a folder with
# no vendor SDK (WHERE "no-modem": the initialisation fails, exit 1).
# Usage: expect_linked_host WHAT modem|no-modem (reads output and status)
expect_linked_host() {
  if [ "$2" = modem ]; then
    expect_lines "$1" "$output" '^ZarnWiMaxSDKQueryInfo +ok' '^ZarnWiMaxSDKInit +ok' \
      '^ZarnWiMaxAPIOpen +ok' '^ZarnWiMaxAPIGetCurrentDeviceID +ok' '^ZarnWiMaxAPIClose +ok' '^ZarnWiMaxSDKUninit +ok'
    [ "$status" -eq 0 ] || fail "$1: the linked host exited with $status"
  else
    expect_lines "$1" "$output" '^ZarnWiMaxSDKQueryInfo +ok' '^ZarnWiMaxSDKInit +FAILED'
    [ "$status" -eq 1 ] || fail "$1: the linked host exited with $status, not 1 for the failed initialisation"
  fi
}
