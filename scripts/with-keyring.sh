#!/usr/bin/env bash
# Runs a command with a private session bus and an unlocked keyring (the Secret
# Service), as the token tests need: scripts/with-keyring.sh npx vitest run ui/sync
set -euo pipefail
exec dbus-run-session -- bash -c '
  # The daemon prints the variables that point clients at it.
  export $(printf "%s" "tallyfern-tests" | gnome-keyring-daemon --unlock --components=secrets)
  exec "$@"' with-keyring "$@"
