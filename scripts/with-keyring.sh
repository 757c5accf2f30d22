#!/bin/sh
# Runs a command against a real Secret Service of its own, as the token tests need: a
# private session bus with an unlocked gnome-keyring daemon whose keyrings live in a
# temporary home, so that no user's keyring is ever read or written.
# Example: scripts/with-keyring.sh npx vitest run ui/sync
set -eu
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool not found (Debian packages dbus-daemon and gnome-keyring)" >&2
        exit 1
    fi
done

home=$(mktemp -d "${TMPDIR:-/tmp}/tallyfern-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" TALLYFERN_ISOLATED_KEYRING=1
# No display: anything that would prompt fails at once instead of opening a window.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# As at a desktop login: unlock (creating the login keyring), then start, which puts the
# daemon on the bus at once; on the bus, it stops by itself when the private bus goes away.
dbus-run-session -- sh -c '
    printf %s test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    gnome-keyring-daemon --start --components=secrets >/dev/null
    exec "$@"' sh "$@"
