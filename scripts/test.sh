#!/usr/bin/env bash
# Checks the sources' format (scripts/format.sh --check) and which folder
# includes which (scripts/layout-check.sh), builds the test
# configuration (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every
# test, then builds the fuzz targets with clang and runs each for a short
# fixed number of inputs. Extra arguments go to both ctest runs
# (for example -L slow, -R Hub).
# Line tables only (-g1): sanitizer reports keep file and line, and the build
# takes half the time of full debug information.
# The tests run with a temporary folder of their own (TMPDIR), open to all as
# /tmp is, for the other user some tests become: inside TMPDIR where that
# user can enter it, else in /tmp. The run fails, naming them, when the tests
# leave anything in it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/test.sh [CTEST_OPTION...]
Checks the format and the layout, builds build/asan with ASan+UBSan and runs
every test, builds build/fuzz and runs each fuzz target for a short fixed
number of inputs, then runs scripts/mac-check.sh. The options go to both
ctest runs:
$ctest_options_usage"
wants_help "$@"
check_ctest_args "$@"
source scripts/lib/tests-folder.sh
bases=("${TMPDIR:-/tmp}")
[[ ${bases[0]} -ef /tmp ]] || bases+=(/tmp)
tests_tmp=$(tests_folder "${bases[@]}")
if [[ $tests_tmp != "${bases[0]}"/* ]]; then
  echo "test: user $tests_other_user cannot enter TMPDIR (${bases[0]}); the tests' temporary folder is $tests_tmp"
fi
trap 'chattr -R -i "$tests_tmp" 2>/dev/null; rm -rf "$tests_tmp"' EXIT
left_behind() {
  local left
  left=$(find "$tests_tmp" -mindepth 1 -maxdepth 1 -printf '  %f\n')
  [[ -z "$left" ]] || { printf 'test: the tests left these in their temporary folder:\n%s\n' "$left" >&2; return 1; }
}
bash scripts/setup.sh test
bash scripts/format.sh --check  # seconds, before minutes of building
bash scripts/layout-check.sh
jobs=$(nproc)
source scripts/lib/cmake.sh
cmake "${launcher[@]}" -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKXV_SANITIZE=ON -DKXV_TESTS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TMPDIR="$tests_tmp" ctest --test-dir build/asan --output-on-failure -j "$jobs" "$@"
left_behind

configure_fuzz -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build/fuzz -j "$jobs" --target kxv_fuzz
TMPDIR="$tests_tmp" ctest --test-dir build/fuzz --output-on-failure -j "$jobs" "$@"
left_behind
bash scripts/mac-check.sh  # the add-on read as a Mac would, as near as this machine can
