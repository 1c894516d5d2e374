#!/usr/bin/env bash
# Builds with ThreadSanitizer every test program that holds a test of the
# places where threads meet, and runs those tests: the background worker, the
# event hub, the web GET, the entry points and Pavox's batch runner. Extra
# arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/args.sh
usage="Usage: bash scripts/tsan.sh [CTEST_OPTION...]
Builds build/tsan with ThreadSanitizer and runs the tests where threads meet
(worker, hub, web GET, entry points, host model, batch runners). The options
go to ctest:
$ctest_options_usage"
wants_help "$@"
check_ctest_args "$@"
bash scripts/setup.sh test
source scripts/lib/cmake.sh
cmake "${launcher[@]}" -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKXV_TSAN=ON -DKXV_TESTS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build/tsan -j "$(nproc)" --target test_core test_host test_feed test_shell test_pvx_page test_pvx_batch \
  vantor-host
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cd build/tsan
ctest --output-on-failure -j "$(nproc)" -R 'Worker|Hub|WebGet|EntryPoints|HostModel|BatchRunners' "$@"
