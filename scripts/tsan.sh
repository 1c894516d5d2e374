#!/usr/bin/env bash
# Builds the core tests with ThreadSanitizer and runs the ones where threads
# meet: the background worker, the event hub, the web GET and the entry points.
# Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKXV_TSAN=ON -DKXV_TESTS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build/tsan -j "$(nproc)" --target test_core test_host vantor-host
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cd build/tsan
ctest --output-on-failure -j "$(nproc)" -R 'Worker|Hub|WebGet|EntryPoints|HostModel' "$@"
