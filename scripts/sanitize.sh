#!/usr/bin/env bash
# Builds the application-state and service tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them: coroutines that resume after their
# object is gone, and transfers aborted half-way, must stay clean.
#
#   scripts/sanitize.sh               the default set of tests
#   scripts/sanitize.sh app_state_boot  only the named tests (without "test_")
#
# SANITIZE_BUILD_DIR (default build-asan) holds the build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$root/build-asan}

tests=("$@")
if ((${#tests[@]} == 0)); then
    tests=(app_state_boot app_state_storage change_notifier live_catalog connection_test
        catalog_loader xtream_client orvia_api prefs secure_store programme_guide live_flows vod_state)
fi

# -O1 keeps the instrumented build quick to compile and its reports readable.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DORVIA_SANITIZE=address,undefined -DORVIA_BENCH=OFF >/dev/null
cmake --build "$build" --target "${tests[@]/#/test_}"

# Qt keeps a few allocations for the life of the process: leaks are not
# what this run looks for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

pattern="^orvia-($(IFS='|'; echo "${tests[*]}"))\$"
ctest --test-dir "$build" --output-on-failure --timeout 600 -j4 -R "$pattern"
