#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test headless.
# Usage: scripts/test.sh            (FUZZ_TIME=0 skips the fuzzers; FUZZ_TIME=N sets seconds per fuzzer)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Playwright for the web panel's browser test, exactly as locked.
(cd tests/browser && npm ci --no-audit --no-fund)

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

# Formatting and QML lint (clang-tidy runs on demand: scripts/lint.sh).
LINT_TIDY=0 BUILD_DIR="$build" scripts/lint.sh

# Screens need a display: run the suite inside a virtual X server.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure --timeout 600 -j2

# The application-state and service tests again, with AddressSanitizer and
# UndefinedBehaviorSanitizer.
scripts/sanitize.sh

# Short, bounded fuzzing runs with AddressSanitizer and UndefinedBehaviorSanitizer.
if [ "${FUZZ_TIME:-60}" != "0" ]; then
    scripts/fuzz.sh
fi
