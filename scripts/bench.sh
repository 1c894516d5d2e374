#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised, no sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/bench.sh [--benchmark_FLAG[=VALUE]...]
Builds build/bench (optimised, no sanitizers) and runs every benchmark program
there, each with the Google Benchmark flags given (for example
--benchmark_filter=R12 --benchmark_repetitions=5; a program's --help lists them)."
wants_help "$@"
for arg in "$@"; do
  [[ $arg == --benchmark_* || $arg == --v=* ]] || refuse "\"$arg\" is not a Google Benchmark flag"
done
bash scripts/setup.sh test
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKXV_TESTS=OFF -DKXV_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in build/bench/bench_*; do
  [[ -x "$b" ]] || continue
  echo "== $b"
  "$b" "$@"
done
