#!/usr/bin/env bash
# Runs a test program with an accessibility bus of its own: a private D-Bus
# session with the AT-SPI bus launcher (which starts the accessibility bus and
# its registry), so that Qt exposes the program's accessibility tree and an
# AT-SPI client can read it. The desktop's own session is never touched.
#
#   run_with_atspi.sh <test-program> [arguments...]
#
# Everything runs under a time limit.
set -euo pipefail

readonly limit_secs=${ORVIA_ATSPI_TIMEOUT:-240}
readonly launcher=/usr/libexec/at-spi-bus-launcher

if [[ "${1:-}" != --inside ]]; then
    [[ $# -ge 1 ]] || { echo "usage: $0 <test-program> [arguments...]" >&2; exit 2; }
    [[ -x $launcher ]] || { echo "$0: $launcher is missing (package at-spi2-core)" >&2; exit 1; }
    work=$(mktemp -d "${TMPDIR:-/tmp}/orvia-atspi.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/run"
    chmod 700 "$work/run"
    status=0
    env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS XDG_RUNTIME_DIR="$work/run" \
        timeout -k 5 "$limit_secs" dbus-run-session -- "$0" --inside "$@" || status=$?
    [[ $status -ne 124 ]] || echo "$0: gave up after $limit_secs s" >&2
    exit "$status"
fi

shift
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill "$bus" 2>/dev/null || true; wait "$bus" 2>/dev/null || true' EXIT

# The launcher owns org.a11y.Bus once the accessibility bus is up.
ready=false
for _ in $(seq 100); do
    if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        2>/dev/null | grep -q 'unix:'; then
        ready=true
        break
    fi
    kill -0 "$bus" 2>/dev/null || break
    sleep 0.1
done
if [[ $ready != true ]]; then
    echo "$0: the accessibility bus did not start" >&2
    exit 1
fi

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ORVIA_TEST_ATSPI=1
"$@"
