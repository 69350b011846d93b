#!/usr/bin/env bash
# Installs what is needed, builds the companion service and Orvia, and runs
# Orvia against a companion service on this machine.
#
#   scripts/run.sh [Orvia arguments...]
#
# The service listens on 127.0.0.1 and keeps its SQLite database under
# ${XDG_DATA_HOME:-~/.local/share}/orvia-companion/. When a companion service
# already answers on the port it is used as it is; otherwise one is started
# here and stopped when Orvia ends.
#
# ORVIA_COMPANION_PORT  the service's port (default 8787)
# BUILD_DIR             where Orvia is built (default build-run); the address is
#                       a build setting, so this build has its own directory
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

port=${ORVIA_COMPANION_PORT:-8787}
address="http://127.0.0.1:$port"
build=${BUILD_DIR:-build-run}
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/orvia-companion"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIA_BASE_URL="$address"
cmake --build "$build" --target Orvia orvia-companion

probe_body=$(mktemp)
companion_pid=

cleanup() {
    if [[ -n $companion_pid ]]; then
        kill "$companion_pid" 2>/dev/null || true
        wait "$companion_pid" 2>/dev/null || true
    fi
    rm -f "$probe_body"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# What answers on the port: "companion", "other" or "none". A companion
# service answers a status request without a token with its 401 envelope.
probe() {
    local status
    status=$(curl -s -o "$probe_body" -w '%{http_code}' -m 2 "$address/api/v1/device/status") || {
        echo none
        return
    }
    if [[ $status == 401 ]] && grep -q '"error":"unauthenticated"' "$probe_body"; then
        echo companion
    else
        echo other
    fi
}

case $(probe) in
companion)
    echo "run.sh: using the companion service that already answers at $address"
    ;;
other)
    echo "run.sh: something other than the companion service answers at $address;" \
        "choose another port with ORVIA_COMPANION_PORT" >&2
    exit 1
    ;;
none)
    mkdir -p "$data_dir"
    chmod 700 "$data_dir"
    # The database holds the playlists' passwords: readable by this user only.
    (
        umask 077
        exec "$build/bin/orvia-companion" --listen 127.0.0.1 --port "$port" \
            --database "$data_dir/orvia-companion.sqlite" >>"$data_dir/orvia-companion.log" 2>&1
    ) &
    companion_pid=$!
    for _ in $(seq 100); do
        [[ $(probe) == companion ]] && break
        if ! kill -0 "$companion_pid" 2>/dev/null; then
            wait "$companion_pid" 2>/dev/null || true
            companion_pid=
            echo "run.sh: the companion service did not start; its log:" >&2
            tail -n 20 "$data_dir/orvia-companion.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [[ $(probe) != companion ]]; then
        echo "run.sh: the companion service does not answer at $address" >&2
        exit 1
    fi
    echo "run.sh: companion service at $address (database and log in $data_dir)"
    ;;
esac

status=0
"$build/bin/Orvia" "$@" || status=$?
exit "$status"
