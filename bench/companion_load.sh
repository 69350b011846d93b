#!/usr/bin/env bash
# Load on the companion service: many concurrent clients of one registered
# device asking for its status and its playlist list, over loopback, with wrk.
#
#   bench/companion_load.sh [BUILD_DIR]      (default: build-companion-load)
#
# CONNECTIONS (200), DURATION (30s), THREADS (4) and PLAYLISTS (5, the size of
# the device's list) tune the run. orvia-companion is built in Release in
# BUILD_DIR. Prints wrk's report for each endpoint, then the answers by status
# from the service's own request log; every answer must be a 200.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-companion-load}
connections=${CONNECTIONS:-200}
duration=${DURATION:-30s}
threads=${THREADS:-4}
playlists=${PLAYLISTS:-5}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIA_TESTS=OFF -DORVIA_BENCH=OFF >/dev/null
cmake --build "$build" --target orvia-companion -j "${JOBS:-4}" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/orvia-companion-load.XXXXXX")
companion_pid=
cleanup() {
    if [[ -n $companion_pid ]]; then
        kill "$companion_pid" 2>/dev/null || true
        wait "$companion_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/orvia-companion" --listen 127.0.0.1 --port 0 --database "$work/load.sqlite" \
    --playlist-limit "$playlists" >"$work/stdout" 2>"$work/requests.log" &
companion_pid=$!
address=
for _ in $(seq 100); do
    address=$(sed -n 's/^orvia-companion listening on \(http:\/\/127\.0\.0\.1:[0-9]*\)$/\1/p' "$work/stdout")
    [[ -n $address ]] && break
    sleep 0.1
done
[[ -n $address ]] || { echo "companion_load.sh: the service did not start" >&2; cat "$work/requests.log" >&2; exit 1; }

api="$address/api/v1"
token=$(curl -sf -H 'Content-Type: application/json' -d \
    '{"platform":"macos","hardware_id":"load-bench","model":"Mac","os_version":"14.2","app_version":"1.0.6"}' \
    "$api/device/register" | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p')
[[ -n $token ]] || { echo "companion_load.sh: registration failed" >&2; exit 1; }
for i in $(seq "$playlists"); do
    curl -sf -o /dev/null -H 'Content-Type: application/json' -H "Authorization: Bearer $token" -d \
        "{\"name\":\"Liste $i\",\"type\":\"xtream\",\"url\":\"http://provider.example:8080\",\"username\":\"user$i\",\"password\":\"secret$i\"}" \
        "$api/playlists"
done
: >"$work/requests.log"

echo "orvia-companion $(git describe --always --dirty 2>/dev/null || echo unknown), Release;" \
    "$(nproc) cores; wrk -t$threads -c$connections -d$duration --latency"
for path in /device/status /playlists; do
    echo
    echo "== GET /api/v1$path"
    wrk -t"$threads" -c"$connections" -d"$duration" --latency -H "Authorization: Bearer $token" "$api$path"
done

echo
echo "== answers by status, from the service's log"
sleep 1
awk '{ count[$3]++ } END { for (status in count) print status, count[status] }' "$work/requests.log" | sort
kill -0 "$companion_pid" 2>/dev/null || { echo "companion_load.sh: the service died under load" >&2; exit 1; }
