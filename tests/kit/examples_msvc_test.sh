#!/usr/bin/env bash
# The examples built against Microsoft's ABI from the unpacked kit, with
# nothing of mingw-w64: clang for the i686-pc-windows-msvc target (Microsoft's
# struct layout, calling conventions and object format) and lld-link.
# minimal_host.c binds the exports by name; linked_host.c links the kit's
# import library in Microsoft's format, lib/zarnwimaxformtk.lib.  Neither
# Microsoft's headers nor its C runtime library are here: msvc/ holds the few
# declarations the examples include, a program entry that takes the command
# line and exit() from the Windows C runtime, msvcrt.dll, and definition
# files from which import libraries of kernel32.dll and msvcrt.dll are made.
#
# Checked: the compiler searches no include folder but those of msvc/, the
# kit and its own; the programs import nothing but kernel32.dll, msvcrt.dll
# and (the linked host) the adapter, each export by its own name; under Wine
# in simulator/bin/ the minimal host runs a whole session and the linked host
# all of its steps, and in bin/, with no vendor SDK, the linked host's
# initialisation fails.
#
#   examples_msvc_test.sh --kit DIR --work DIR --emulator WINE --clang CLANG
#                         --lld-link TOOL --llvm-dlltool TOOL --llvm-readobj TOOL
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

read_options "kit work emulator clang lld-link llvm-dlltool=dlltool llvm-readobj=readobj" "$@"
msvc="$here/msvc"

rm -rf "$work"
mkdir -p "$work/obj"
cp -a "$kit" "$work/kit"
kit="$work/kit"

# LOG COMMAND...: runs COMMAND, its output into LOG; a failure names it.
step() {
  local log="$1"
  shift
  if ! "$@" >"$log" 2>&1; then
    fail "$(basename "$1") failed: $*"
    sed 's/^/    /' "$log"
    return 1
  fi
}

step "$work/dlltool.log" "$dlltool" -m i386 -k -d "$msvc/kernel32.def" -l "$work/obj/kernel32.lib" &&
  step "$work/dlltool.log" "$dlltool" -m i386 -d "$msvc/msvcrt.def" -l "$work/obj/msvcrt.lib" || finish

cflags=(--target=i686-pc-windows-msvc -nostdlibinc -isystem "$msvc/include" -I"$kit/include" -std=c11 -O2
  -Wall -Wextra -Werror)

# The folders the compiler searches: msvc/, the kit's include/ and its own
# (the resource folder: stddef.h, stdint.h), none of another toolchain.
resource="$("$clang" --target=i686-pc-windows-msvc -print-resource-dir)"
searched="$("$clang" "${cflags[@]}" -v -fsyntax-only "$kit/examples/minimal_host.c" 2>&1 |
  sed -n '/^#include "..." search starts here:/,/^End of search list\./p' | sed -n 's/^ \(.*\)/\1/p')"
[ -n "$searched" ] || fail "the compiler's include folders were not read"
while IFS= read -r folder; do
  [ -n "$folder" ] || continue
  folder="$(realpath -m "$folder")"
  case "$folder" in
    "$(realpath -m "$msvc/include")" | "$(realpath -m "$kit/include")" | "$(realpath -m "$resource")"/*) ;;
    *) fail "the compiler searches $folder, neither msvc/, the kit's include/ nor its own" ;;
  esac
done <<<"$searched"

for source in "$kit/examples/minimal_host.c" "$kit/examples/linked_host.c" "$msvc/crt.c"; do
  step "$work/compile.log" "$clang" "${cflags[@]}" -c "$source" -o "$work/obj/$(basename "$source" .c).obj" || finish
done
link=(/nologo /entry:mainCRTStartup /subsystem:console /nodefaultlib)
step "$work/link.log" "$lld_link" "${link[@]}" /out:"$work/minimal_host.exe" "$work/obj/minimal_host.obj" \
  "$work/obj/crt.obj" "$work/obj/kernel32.lib" "$work/obj/msvcrt.lib" || finish
step "$work/link.log" "$lld_link" "${link[@]}" /out:"$work/linked_host.exe" "$work/obj/linked_host.obj" \
  "$work/obj/crt.obj" "$kit/lib/zarnwimaxformtk.lib" "$work/obj/kernel32.lib" "$work/obj/msvcrt.lib" || finish

# The imports of PROGRAM, one "DLL SYMBOL" a line, the DLL in lower case.
imports() {
  "$readobj" --coff-imports "$1" | awk '
    /^  Name: / { dll = tolower($2) }
    /^  Symbol: / { print dll " " $2 }' | LC_ALL=C sort
}
linked_imports="$(imports "$work/linked_host.exe")"
minimal_imports="$(imports "$work/minimal_host.exe")"
echo "minimal_host.exe imports: $(cut -d' ' -f1 <<<"$minimal_imports" | sort -u | tr '\n' ' ')"
echo "linked_host.exe imports: $(cut -d' ' -f1 <<<"$linked_imports" | sort -u | tr '\n' ' ')"
for program in minimal linked; do
  imports_var="${program}_imports"
  grep -q '^msvcrt\.dll exit$' <<<"${!imports_var}" || fail "${program}_host.exe: no import table read (msvcrt.dll exit)"
  while read -r dll symbol; do
    case "$dll" in
      kernel32.dll | msvcrt.dll) ;;
      zarnwimaxformtk.dll) [ "$program" = linked ] || fail "minimal_host.exe imports $symbol of the adapter" ;;
      *) fail "${program}_host.exe imports $symbol of $dll, neither a Windows system DLL nor the adapter" ;;
    esac
  done <<<"${!imports_var}"
done
# The linked host takes each export it calls by its exported name.
for export in ZarnWiMaxAPIClose ZarnWiMaxAPIGetCurrentDeviceID ZarnWiMaxAPIOpen ZarnWiMaxSDKInit \
    ZarnWiMaxSDKQueryInfo ZarnWiMaxSDKUninit; do
  grep -qx "zarnwimaxformtk.dll $export" <<<"$linked_imports" ||
    fail "linked_host.exe does not import $export from zarnwimaxformtk.dll"
done

run_beside "$emulator" "$kit/simulator/bin" "$work/minimal_host.exe"
expect_minimal_host "minimal_host.exe (Microsoft's ABI) in simulator/bin/"
run_beside "$emulator" "$kit/simulator/bin" "$work/linked_host.exe"
expect_linked_host "linked_host.exe (Microsoft's ABI) in simulator/bin/" modem
run_beside "$emulator" "$kit/bin" "$work/linked_host.exe"
expect_linked_host "linked_host.exe (Microsoft's ABI) in bin/" no-modem
finish
