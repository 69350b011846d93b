#!/usr/bin/env bash
# Builds the libFuzzer targets in a core-only clang configuration with
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs each for a
# bounded time. Fails on any crash, sanitizer report, leak, time-out or
# out-of-memory.
#
#   scripts/fuzz.sh                 every fuzzer, 60 s each
#   FUZZ_TIME=600 scripts/fuzz.sh   longer runs (seconds per fuzzer)
#   scripts/fuzz.sh fuzz_names      only the named fuzzers
#
# FUZZ_BUILD_DIR (default build-fuzz) holds the build, a corpus per fuzzer
# (kept between runs) and the logs and crash artifacts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_TIME:-60}

cmake -S "$root" -B "$build" -G Ninja \
    -DORVIA_CORE_ONLY=ON -DORVIA_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

targets=("$@")
if ((${#targets[@]} == 0)); then
    for exe in "$build"/bin/fuzz_*; do
        [ -x "$exe" ] && targets+=("$(basename "$exe")")
    done
fi
if ((${#targets[@]} == 0)); then
    echo "fuzz.sh: no fuzz targets were built" >&2
    exit 1
fi

# Any report ends the run with an error; UBSan halts like ASan does.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen

failed=()
for target in "${targets[@]}"; do
    exe="$build/bin/$target"
    if [ ! -x "$exe" ]; then
        echo "fuzz.sh: no such fuzzer: $target" >&2
        failed+=("$target")
        continue
    fi
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$artifacts/")
    dict="$root/fuzz/${target#fuzz_}.dict"
    [ -f "$dict" ] && args+=(-dict="$dict")
    log="$build/$target.log"
    echo "== $target: ${seconds}s, corpus $corpus"
    status=0
    "$exe" "${args[@]}" "$corpus" >"$log" 2>&1 || status=$?
    tail -n 15 "$log"
    if ((status != 0)) || grep -q -E "runtime error:|ERROR: (Address|Leak|Undefined)Sanitizer|ERROR: libFuzzer" "$log"; then
        echo "fuzz.sh: $target FAILED (exit $status); log $log, artifacts in $artifacts" >&2
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzz.sh: failures: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz.sh: all fuzzers ran clean"
