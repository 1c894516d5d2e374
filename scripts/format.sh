#!/usr/bin/env bash
# Formats the C and C++ sources git tracks with .clang-format (clang-format 14,
# as Debian 12 ships it). The table in tests/pvx/LibreOfficeDifferences.inc
# keeps its own layout. With --check nothing changes and the script fails when
# a file would.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || bash scripts/setup.sh test
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
if [ "${1:-}" = --check ]; then
  exec clang-format --dry-run -Werror "${files[@]}"
fi
clang-format -i "${files[@]}"
