#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test. Extra arguments go to ctest (for example -L slow, -R Hub).
# Line tables only (-g1): sanitizer reports keep file and line, and the build
# takes half the time of full debug information.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
jobs=$(nproc)
launcher=()
# ccache, when present, lets several checkouts share one compile cache.
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake "${launcher[@]}" -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKXV_SANITIZE=ON -DKXV_TESTS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/asan
ctest --output-on-failure -j "$jobs" "$@"
