#!/usr/bin/env bash
# Installs what is needed, builds the companion service, the local test
# provider and Orvia, and runs Orvia against a companion service on this
# machine, with orvia-provider beside it as a playlist to add.
#
#   scripts/run.sh [Orvia arguments...]
#
# The service listens on 127.0.0.1 and keeps its SQLite database under
# ${XDG_DATA_HOME:-~/.local/share}/orvia-companion/. When a companion service
# already answers on the port it is used as it is; otherwise one is started
# here and stopped when Orvia ends. The provider works the same way: it
# listens on 127.0.0.1, keeps its media and its log under
# ${XDG_CACHE_HOME:-~/.cache}/orvia-provider/ (the media is made with ffmpeg on
# its first start) and its addresses and demo account are printed before
# Orvia starts, for the first-run screen.
#
# ORVIA_COMPANION_PORT  the service's port (default 8787)
# ORVIA_PROVIDER_PORT   the provider's port (default 8790)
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
cmake --build "$build" --target Orvia orvia-companion orvia-provider

probe_body=$(mktemp)
companion_pid=
provider_pid=

cleanup() {
    local pid
    for pid in "$companion_pid" "$provider_pid"; do
        if [[ -n $pid ]]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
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

# Waits until PROBE says WANTED, at most TRIES tenths of a second, while PID
# runs; otherwise prints what went wrong (with the end of LOG when the
# program ended) and ends the script.
await_start() {
    local name=$1 where=$2 pid=$3 probe=$4 wanted=$5 log=$6 tries=$7
    for _ in $(seq "$tries"); do
        [[ $($probe) == "$wanted" ]] && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
            echo "run.sh: $name did not start; its log:" >&2
            tail -n 20 "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
    [[ $($probe) == "$wanted" ]] && return 0
    echo "run.sh: $name does not answer at $where" >&2
    exit 1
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
    await_start "the companion service" "$address" "$companion_pid" probe companion \
        "$data_dir/orvia-companion.log" 100
    echo "run.sh: companion service at $address (database and log in $data_dir)"
    ;;
esac

provider_port=${ORVIA_PROVIDER_PORT:-8790}
provider_address="http://127.0.0.1:$provider_port"
provider_dir="${XDG_CACHE_HOME:-$HOME/.cache}/orvia-provider"
provider_log="$provider_dir/orvia-provider.log"

# What answers on the provider's port: "provider", "other" or "none". The
# provider refuses unknown credentials with the Xtream answer {"auth":0}.
probe_provider() {
    local status
    status=$(curl -s -o "$probe_body" -w '%{http_code}' -m 2 \
        "$provider_address/player_api.php?username=run.sh-probe&password=-") || {
        echo none
        return
    }
    if [[ $status == 200 ]] && grep -q '"auth":0' "$probe_body"; then
        echo provider
    else
        echo other
    fi
}

print_provider_account() {
    echo "run.sh: test provider at $provider_address (media and log in $provider_dir); add it on the first-run screen:"
    echo "  M3U:    $provider_address/get.php?username=demo&password=demo&type=m3u_plus&output=m3u8"
    echo "  Xtream: server $provider_address  user demo  password demo"
}

case $(probe_provider) in
provider)
    echo "run.sh: using the test provider that already answers at $provider_address"
    print_provider_account
    ;;
other)
    echo "run.sh: something other than orvia-provider answers at $provider_address;" \
        "choose another port with ORVIA_PROVIDER_PORT" >&2
    exit 1
    ;;
none)
    mkdir -p "$provider_dir"
    "$build/bin/orvia-provider" --host 127.0.0.1 --port "$provider_port" --media-dir "$provider_dir" \
        >>"$provider_log" 2>&1 &
    provider_pid=$!
    # The first start makes the media with ffmpeg: seconds, not minutes.
    await_start "orvia-provider" "$provider_address" "$provider_pid" probe_provider provider "$provider_log" 1200
    print_provider_account
    ;;
esac

status=0
"$build/bin/Orvia" "$@" || status=$?
exit "$status"
