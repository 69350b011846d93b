#!/usr/bin/env bash
# Formatting and lint checks: clang-format on every C++ file, qmllint on the QML module,
# clang-tidy on the pure core (LINT_TIDY=0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"

if [ -d "$build" ]; then
    cmake --build "$build" --target all_qmllint
    if [ "${LINT_TIDY:-1}" != "0" ]; then
        mapfile -t core < <(git ls-files 'src/app/core/*.cpp' 'src/app/services/*.cpp')
        clang-tidy -p "$build" --quiet "${core[@]}"
    fi
fi
