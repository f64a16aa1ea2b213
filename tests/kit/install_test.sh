#!/usr/bin/env bash
# What `cmake --install` ships, component by component: exactly the kit's
# files and no test program; the adapter's bin/ holds nothing that answers as
# a modem, and simulator/bin/ a simulated modem that does; shipped binaries
# stripped, each with a debug link to its .debug file of the symbols
# component; on win32 no import beyond Windows system DLLs and zarnlib.dll, an
# export definition file that lists the adapter's exports, an import library
# in Microsoft's format that imports each of them by its name, and a host that
# links the import library with the header, which finds no modem beside the
# adapter's bin/ and runs beside the simulator's; on Linux an installed zarncm
# that runs a session from the install directory.
#
#   install_test.sh --source-dir DIR --build-dir DIR --work DIR --platform win32|native
#                   --objdump TOOL --objcopy TOOL [--cc COMPILER] [--emulator WINE]
#                   [--llvm-readobj TOOL]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

cc="" emulator="" readobj=""
read_options "source-dir=source build-dir=build work platform objdump objcopy cc emulator llvm-readobj=readobj" \
  "$@"

if [ "$platform" = win32 ]; then
  dll=.dll exe=.exe
else
  dll=.so exe=""
fi
# The binaries of each part, as paths below the install directory.
adapter_binaries="bin/zarnlib$dll bin/zarnwimaxformtk$dll"
simulator_binaries="simulator/bin/MTKWimaxSDK$dll simulator/bin/zarncm$exe simulator/bin/zarnlib$dll
simulator/bin/zarnwimaxformtk$dll"
sorted() { printf '%s\n' "$@" | LC_ALL=C sort; }

# The files of each component.
expected_adapter="$(sorted $adapter_binaries bin/MTKSdkConfig.ini doc/trace.md doc/using-the-adapter.md \
  include/zarnwimax.h)"
if [ "$platform" = win32 ]; then
  expected_adapter="$(sorted $expected_adapter $(kit_win32_adapter_extras "$build"))"
fi
expected_simulator="$(sorted $simulator_binaries simulator/bin/MTKSdkConfig.ini simulator/doc/zarncm.md)"
expected_symbols="$(for b in $adapter_binaries $simulator_binaries; do echo "$b.debug"; done | LC_ALL=C sort)"

rm -rf "$work"
mkdir -p "$work"
install_into() {  # DIR [COMPONENT]
  local args=(--install "$build" --prefix "$1")
  [ -n "${2:-}" ] && args+=(--component "$2")
  if ! cmake "${args[@]}" >"$work/install-${2:-all}.log" 2>&1; then
    fail "cmake --install ${2:-(all components)} failed:"
    sed 's/^/    /' "$work/install-${2:-all}.log"
  fi
}

for component in adapter simulator symbols; do
  install_into "$work/$component" "$component"
  expected_var="expected_$component"
  expect_files "$work/$component" "component $component" "${!expected_var}"
done
# Everything together is the three components and nothing else: no test
# program, no library of the build's own.
all="$work/all"
install_into "$all"
expect_files "$all" "all components" "$(sorted $expected_adapter $expected_simulator $expected_symbols)"

# What goes beside a host answers as no modem, installed alone or with the
# other components; the simulated modem, by the same reading, answers as one:
# it exports every vendor function.
expect_no_modem "component adapter" "$work/adapter" "$objdump" "$source"
expect_no_modem "bin/ of all components" "$all/bin" "$objdump" "$source"
missing="$(LC_ALL=C comm -23 <(vendor_functions "$source") \
  <(exported_names "$objdump" "$work/simulator/simulator/bin/MTKWimaxSDK$dll"))"
[ -z "$missing" ] || fail "the simulated modem of component simulator lacks $(echo $missing)"

# Stripped, and found again through the debug link.
crc32() { gzip -c <"$1" | tail -c 8 | od -An -tu4 -N4 | tr -d ' '; }
for path in $adapter_binaries $simulator_binaries; do
  file="$all/$path" b="$(basename "$path")" dir="$(dirname "$all/$path")"
  [ -f "$file" ] || continue
  sections="$("$objdump" -h "$file")"
  if grep -q ' \.debug_' <<<"$sections"; then
    fail "$path still carries debug sections"
  fi
  if ! grep -q ' \.gnu_debuglink' <<<"$sections"; then
    fail "$path has no debug link"
    continue
  fi
  link="$work/${path//\//_}.link"
  "$objcopy" --dump-section ".gnu_debuglink=$link" "$file" "$link.copy"
  name="$(head -c 256 "$link" | tr '\000' '\n' | head -1)"
  offset=$(( (${#name} + 1 + 3) / 4 * 4 ))
  link_crc="$(od -An -tu4 -j "$offset" -N4 "$link" | tr -d ' ')"
  if [ "$name" != "$b.debug" ]; then
    fail "$path links to \"$name\", not to $b.debug"
  elif [ ! -f "$dir/$name" ]; then
    fail "$path links to $name, which the symbols component lacks beside it"
  else
    [ "$link_crc" = "$(crc32 "$dir/$name")" ] || fail "$path: the CRC of its debug link does not match $name"
    debug_sections="$("$objdump" -h "$dir/$name")"
    grep -q ' \.debug_info' <<<"$debug_sections" || fail "$name holds no debug information"
  fi
done

if [ "$platform" = win32 ]; then
  # Imports: Windows system DLLs and the support library only.
  system_dlls="$(printf '%s\n' advapi32.dll gdi32.dll iphlpapi.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll \
    shell32.dll user32.dll version.dll ws2_32.dll)"
  for path in $adapter_binaries $simulator_binaries; do
    imports="$("$objdump" -p "$all/$path" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')"
    echo "$path imports: $(echo $imports)"
    grep -qx kernel32.dll <<<"$imports" || fail "$path: no import table read (kernel32.dll missing)"
    for import in $imports; do
      grep -qxF "$import" <<<"$system_dlls" && continue
      [ "$import" = zarnlib.dll ] && [ "$(basename "$path")" != zarnlib.dll ] && continue
      fail "$path imports $import, neither a Windows system DLL nor the support library"
    done
  done

  # The definition file lists exactly the adapter's exports.
  dll_exports="$("$objdump" -p "$all/bin/zarnwimaxformtk.dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' |
    LC_ALL=C sort)"
  def_exports="$(sed -n '/^EXPORTS/,$p' "$all/lib/zarnwimaxformtk.def" | sed '1d; s/^[[:space:]]*//; /^$/d' |
    LC_ALL=C sort)"
  [ "$(wc -l <<<"$dll_exports")" -eq 78 ] || fail "zarnwimaxformtk.dll exports $(wc -l <<<"$dll_exports") names, not 78"
  [ "$dll_exports" = "$def_exports" ] || {
    fail "lib/zarnwimaxformtk.def and the DLL's export table differ (< DLL, > .def):"
    diff <(echo "$dll_exports") <(echo "$def_exports") | grep '^[<>]' | sed 's/^/    /'
  }

  # Microsoft's import library: each export under its symbol, imported by
  # its exported name: a cdecl one as _Name, imported without the prefix, the
  # decorated one as it is.
  lib_imports="$("$readobj" "$all/lib/zarnwimaxformtk.lib" | awk '
    /^Name type:/ { type = $3 }
    /^Symbol: __imp_/ { print type " " substr($2, 7) }' | LC_ALL=C sort)"
  wanted_imports="$(while read -r export; do
      case "$export" in
        '?'*) echo "name $export" ;;
        *) echo "noprefix _$export" ;;
      esac
    done <<<"$def_exports" | LC_ALL=C sort)"
  [ "$lib_imports" = "$wanted_imports" ] || {
    fail "lib/zarnwimaxformtk.lib does not import the exports of the .def as their names (< wanted, > found):"
    diff <(echo "$wanted_imports") <(echo "$lib_imports") | grep '^[<>]' | sed 's/^/    /'
  }

  # A host built from the kit alone: the header and the import library.  In
  # the adapter's bin/ it finds no vendor SDK, so initialising fails; beside
  # the simulated modem every step succeeds.
  host="$work/linked_host.exe"
  if "$cc" -std=c11 -Wall -Wextra -Werror -I"$all/include" "$all/examples/linked_host.c" "$all/lib/zarnwimaxformtk.dll.a" \
      -o "$host" >"$work/linked_host.log" 2>&1; then
    run_beside "$emulator" "$all/bin" "$host"
    expect_linked_host "linked host in bin/" no-modem
    run_beside "$emulator" "$all/simulator/bin" "$host"
    expect_linked_host "linked host in simulator/bin/" modem
  else
    fail "a host does not build from the kit's header and import library:"
    sed 's/^/    /' "$work/linked_host.log"
  fi
else
  # The adapter finds zarnlib.so beside itself.
  for path in bin/zarnwimaxformtk.so simulator/bin/zarnwimaxformtk.so; do
    runpath="$("$objdump" -p "$all/$path" | sed -n 's/^[[:space:]]*\(RUNPATH\|RPATH\)[[:space:]]*//p')"
    [ "$runpath" = '$ORIGIN' ] || fail "$path searches \"$runpath\" for zarnlib.so, not \$ORIGIN"
  done
  # The installed tree works on its own.
  output="$(cd "$work" && env -u ZARN_SIM_SCENARIO -u ZARN_DEBUG_OUTPUT_FD "$all/simulator/bin/zarncm" session 2>&1)"
  status=$?
  [ "$status" -eq 0 ] || { fail "the installed zarncm session exited with $status:"; echo "$output" | sed 's/^/    /'; }
  expect_lines "installed zarncm session" "$output" '^ *1\. Initialise the adapter \.+ ok' '^Session complete\.$'
fi

finish
