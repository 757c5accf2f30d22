#!/bin/sh
# Runs a command beside a real notification server of its own: dunst on a private session bus
# and a virtual display, so that no notification reaches the user's desktop.
set -eu
for tool in xvfb-run dbus-run-session dbus-send dunst; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool not found (Debian packages xvfb, dbus-daemon, dbus-bin and dunst)" >&2
        exit 1
    fi
done

home=$(mktemp -d "${TMPDIR:-/tmp}/tallyfern-notify-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
    TALLYFERN_TEST_NOTIFICATIONS=1
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

xvfb-run -a dbus-run-session -- sh -c '
    dunst >/dev/null 2>&1 &
    server=$!
    tries=0
    # Asks the bus, not the server: a call to the server would start a second one.
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
        grep -q "boolean true"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ]; then
            echo "dunst did not come up" >&2
            kill "$server"
            exit 1
        fi
        sleep 0.1
    done
    status=0
    "$@" || status=$?
    kill "$server"
    exit "$status"' sh "$@"
