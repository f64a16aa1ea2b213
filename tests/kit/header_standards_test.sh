#!/usr/bin/env bash
# The kit's header as a host compiles it, under every compiler, language and
# standard the guide names: header_use.c (the header's types, records,
# callbacks, codes and export declarations in use) as C99 and C11, and as
# C++98, C++11 and C++20, with clang for Microsoft's ABI
# (i686-pc-windows-msvc, every warning: -Weverything) and with the i686
# mingw-w64 GCC (its warnings beyond -Wall -Wextra -Wpedantic), every
# warning an error.  The header's own layout checks hold in each, so the
# records have the same layout under Microsoft's ABI as under mingw-w64's.
#
#   header_standards_test.sh --include DIR --clang CLANG --gcc GCC
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/kit_lib.sh"

read_options "include clang gcc" "$@"

# clang for Microsoft's ABI, with no folder of another toolchain searched.
# -Wc++98-compat warns of what C++98 lacks, not of faults.
clang_msvc=(--target=i686-pc-windows-msvc -nostdlibinc -Weverything -Werror)
clang_cxx11=(-Wno-c++98-compat -Wno-c++98-compat-pedantic)
gcc_all=(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wundef -Wcast-qual -Wcast-align
  -Wredundant-decls -Wmissing-declarations -Wwrite-strings -Werror)
gcc_c=(-Wstrict-prototypes -Wmissing-prototypes -Wold-style-definition)
gcc_cxx=(-Wold-style-cast -Wzero-as-null-pointer-constant)

# COMPILER LANGUAGE STANDARD FLAGS...: compiles header_use.c; a failure
# prints the compiler's messages.
check() {
  local compiler="$1" language="$2" standard="$3" log
  shift 3
  log="$("$compiler" -x "$language" -std="$standard" "$@" -I"$include" -fsyntax-only "$here/header_use.c" 2>&1)"
  if [ $? -ne 0 ] || [ -n "$log" ]; then
    fail "$(basename "$compiler") -std=$standard: the header does not compile cleanly"
    printf '%s\n' "$log" | head -20 | sed 's/^/    /'
  else
    echo "ok  $(basename "$compiler") -std=$standard $*"
  fi
}

[ -f "$include/zarnwimax.h" ] || { fail "no zarnwimax.h in $include"; finish; }
for standard in c99 c11; do
  check "$clang" c "$standard" "${clang_msvc[@]}"
  check "$gcc" c "$standard" "${gcc_all[@]}" "${gcc_c[@]}"
done
check "$clang" c++ c++98 "${clang_msvc[@]}"
for standard in c++11 c++20; do
  check "$clang" c++ "$standard" "${clang_msvc[@]}" "${clang_cxx11[@]}"
done
for standard in c++98 c++11 c++20; do
  check "$gcc" c++ "$standard" "${gcc_all[@]}" "${gcc_cxx[@]}"
done
finish
