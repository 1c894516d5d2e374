#!/usr/bin/env bash
# Formats the C and C++ sources git tracks with .clang-format (clang-format 14,
# as Debian 12 ships it). The table in tests/pvx/LibreOfficeDifferences.inc
# keeps its own layout. With --check nothing changes and the script fails when
# a file would.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/format.sh [--check]
Formats the C and C++ sources git tracks with .clang-format (clang-format 14).
  --check  change nothing; fail, naming them, when files would change"
wants_help "$@"
(($# == 0)) || [[ $# == 1 && $1 == --check ]] || refuse "it takes only --check"
command -v clang-format >/dev/null || bash scripts/setup.sh test
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
if [ "${1:-}" = --check ]; then
  exec clang-format --dry-run -Werror "${files[@]}"
fi
clang-format -i "${files[@]}"
