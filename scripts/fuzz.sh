#!/usr/bin/env bash
# Fuzzes every target (or those whose names match a ctest regex) for a while,
# one target per core, keeping what each finds in build/fuzz/tests/fuzz/work/;
# a crash leaves its input there as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/fuzz.sh [SECONDS [REGEX]]
Builds build/fuzz and fuzzes every target (or those whose names match the
ctest REGEX) for SECONDS each (default 600), one target per core; what each
finds stays in build/fuzz/tests/fuzz/work/, a crash's input as crash-*."
wants_help "$@"
(($# <= 2)) || refuse "it takes at most two arguments"
seconds=${1:-600}
regex=${2:-.}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || refuse "\"$seconds\" is not a number of seconds"
bash scripts/setup.sh test
source scripts/lib/cmake.sh
configure_fuzz
cmake --build build/fuzz -j "$(nproc)" --target kxv_fuzz
KXV_FUZZ_KEEP=1 KXV_FUZZ_OPTIONS="-runs=-1 -max_total_time=$seconds -print_final_stats=1" \
  ctest --test-dir build/fuzz -R "$regex" -j "$(nproc)" --timeout $((seconds + 300)) -V 2>&1 |
  grep -E 'Test command|stat::number_of_executed_units|Passed|Failed|ERROR|SUMMARY' | sed 's/^[0-9]*: //'
