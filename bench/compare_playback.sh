#!/usr/bin/env bash
# Runs bench_playback (Orvia's live playback against the mpv program) on a
# virtual X screen of its own. Arguments go to the benchmark (--help lists
# them). Usage: bench/compare_playback.sh [BUILD_DIR] [benchmark options]
set -euo pipefail

build="build"
if [[ $# -gt 0 && $1 != --* ]]; then
  build="$1"
  shift
fi
cmake --build "$build" --target bench_playback orvia-provider >/dev/null
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bin/bench_playback" "$@"
