#!/usr/bin/env bash
# Peak resident memory of orvia-inspect on a generated 100 000-entry M3U list,
# against the target: input size + 60 MB. Prints the median of several runs
# for --stats (parse and derive only) and for the full JSON dump.
#
#   bench/measure_inspect_memory.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build_dir=${1:-build}
runs=${2:-5}
bin="$build_dir/bin"
for tool in orvia-gen-corpus orvia-inspect; do
    if [ ! -x "$bin/$tool" ]; then
        echo "missing $bin/$tool: build the targets orvia-gen-corpus and orvia-inspect first" >&2
        exit 1
    fi
done
if [ ! -x /usr/bin/time ]; then
    echo "missing /usr/bin/time: install the Debian package 'time'" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list="$work/list.m3u"
"$bin/orvia-gen-corpus" --m3u 100000 --seed 1 -o "$list" 2>&1
input_bytes=$(stat -c %s "$list")
target_kb=$(( input_bytes / 1024 + 60 * 1024 ))

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure() {
    local label=$1
    shift
    local peaks=() walls=()
    for _ in $(seq "$runs"); do
        /usr/bin/time -v -o "$work/time.txt" "$bin/orvia-inspect" "$@" > /dev/null
        peaks+=("$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")")
        walls+=("$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s * 1000 }' "$work/time.txt")")
    done
    local peak wall
    peak=$(printf '%s\n' "${peaks[@]}" | median)
    wall=$(printf '%s\n' "${walls[@]}" | median)
    local verdict="met"
    if [ "${peak%.*}" -gt "$target_kb" ]; then
        verdict="MISSED by $(( ${peak%.*} - target_kb )) kB"
    fi
    printf '%-26s peak RSS %7d kB (%6.1f MB)  wall %6.0f ms  target %d kB: %s\n' \
        "$label" "${peak%.*}" "$(awk -v k="${peak%.*}" 'BEGIN { print k / 1024 }')" "$wall" "$target_kb" "$verdict"
}

printf 'input: %d bytes (%.1f MB), %s runs each, medians\n' "$input_bytes" "$(awk -v b="$input_bytes" 'BEGIN { print b / 1048576 }')" "$runs"
measure "orvia-inspect --stats" --stats "$list"
measure "orvia-inspect (full dump)" "$list"
