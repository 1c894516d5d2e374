#!/usr/bin/env bash
# Reads the add-on's code as a Mac's compiler and C library would, as far as
# this machine can: clang with LLVM's C++ library, every add-on translation
# unit syntax-checked with warnings as errors after a prelude of the macros
# macOS defines and Linux does not, and a scan for calls macOS lacks outside
# the branches chosen for Linux. host/'s stand-ins are not read; host/seams/,
# the Mac's code too, is read with nothing else of host/ in reach.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/mac-check.sh
Reads the add-on's code as a Mac's compiler and C library would (clang with
LLVM's C++ library, in build/mac-check) and scans it for calls macOS lacks;
takes no arguments."
wants_help "$@"
(($# == 0)) || refuse "it takes no arguments"
folders=(src core shell trv pvx lmn skribo host/seams)
status=0
python3 scripts/mac-check/scan.py "${folders[@]}" || status=1
# Everything the check adds to the build's own flags.
flags="-stdlib=libc++ -include $PWD/scripts/mac-check/prelude.h"
cmake -S . -B build/mac-check -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKXV_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
python3 scripts/mac-check/compile.py build/mac-check . "$(nproc)" "${folders[@]}" || status=1
exit $status
