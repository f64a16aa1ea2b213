#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: CMake, Ninja, the
# i686 mingw-w64 compilers, Wine with its 32-bit part, GoogleTest sources,
# and for the fuzz targets clang with its sanitizer and fuzzer runtimes and
# the LLVM tools (llvm-profdata, llvm-cov, llvm-dlltool, llvm-readobj);
# Doxygen for the interface reference, zip and unzip for the release kit,
# osslsigncode for signing it and openssl for the test's throwaway
# certificate, lld (lld-link) for the test of a host built against
# Microsoft's ABI, make for the kit's examples; Google Benchmark and valgrind
# (callgrind) for the benchmarks; tmux for the test of zarncm monitor's
# screen in a real terminal.
set -euo pipefail

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v wine >/dev/null || need+=(wine)
dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
command -v clang++-14 >/dev/null || need+=(clang-14)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
command -v llvm-profdata-14 >/dev/null && command -v llvm-cov-14 >/dev/null || need+=(llvm-14)
dpkg -s lld-14 >/dev/null 2>&1 || need+=(lld-14)
dpkg -s osslsigncode >/dev/null 2>&1 || need+=(osslsigncode)
command -v openssl >/dev/null || need+=(openssl)
command -v make >/dev/null || need+=(make)
command -v doxygen >/dev/null || need+=(doxygen)
command -v zip >/dev/null || need+=(zip)
command -v unzip >/dev/null || need+=(unzip)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v valgrind >/dev/null || need+=(valgrind)
command -v tmux >/dev/null || need+=(tmux)

if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${need[@]}"
fi

# Wine wants a prefix of its own user; create it once, quietly.
export WINEDEBUG=-all
if [ ! -d "${WINEPREFIX:-$HOME/.wine}" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
