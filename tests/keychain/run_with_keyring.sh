#!/usr/bin/env bash
# Runs a test program against a Secret Service of its own: a private D-Bus
# session bus with gnome-keyring-daemon holding an unlocked login keyring in a
# temporary home, so the desktop's real keyring is never touched.
#
#   run_with_keyring.sh <test-program> [arguments...]
#
# The bus starts nothing on demand (no prompter, no second daemon), so a locked
# keyring fails at once instead of waiting for a dialog. Everything runs under
# a time limit.
set -euo pipefail

readonly keyring_password=orvia-test
readonly limit_secs=${ORVIA_KEYRING_TIMEOUT:-120}

if [[ "${1:-}" != --inside ]]; then
    [[ $# -ge 1 ]] || { echo "usage: $0 <test-program> [arguments...]" >&2; exit 2; }
    work=$(mktemp -d "${TMPDIR:-/tmp}/orvia-keyring.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/run"
    chmod 700 "$work/run"
    cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    # No desktop hints: QtKeychain must pick the Secret Service, not KWallet.
    status=0
    env -u KDE_FULL_SESSION -u KDE_SESSION_VERSION -u XDG_CURRENT_DESKTOP \
        -u DESKTOP_SESSION -u GNOME_DESKTOP_SESSION_ID -u GNOME_KEYRING_CONTROL \
        -u DBUS_SESSION_BUS_ADDRESS \
        HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
        XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" ORVIA_TEST_KEYRING_DIR="$work" \
        timeout -k 5 "$limit_secs" dbus-run-session --config-file="$work/bus.conf" -- \
        "$0" --inside "$@" || status=$?
    [[ $status -ne 124 ]] || echo "$0: gave up after $limit_secs s" >&2
    exit "$status"
fi

shift
printf %s "$keyring_password" | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$ORVIA_TEST_KEYRING_DIR/daemon.log" 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true' EXIT

ready=false
for _ in $(seq 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
        ready=true
        break
    fi
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.1
done
if [[ $ready != true ]]; then
    echo "$0: the keyring daemon did not start" >&2
    cat "$ORVIA_TEST_KEYRING_DIR/daemon.log" >&2
    exit 1
fi

export ORVIA_TEST_KEYRING_PASSWORD=$keyring_password
"$@"
