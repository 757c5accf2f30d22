#!/usr/bin/env bash
# Builds the two Debian packages and runs the standard validators over them:
# desktop-file-validate, appstreamcli and lintian (failing on errors). Run as
# root where apt can install them, it then installs both with apt, starts the
# app from its desktop entry and from its "New task" action under Xvfb, and
# removes them again, also when a step fails; elsewhere it says why it skips.
# TALLYFERN_INSTALL_CHECK=0 skips the install.
# Run: packaging/check.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/packages}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYFERN_AUTOMATION=OFF >/dev/null
cmake --build "$build" --target tallyfern tallyfern-sync tallyfern_package_docs
rm -f "$build"/*.deb
(cd "$build" && cpack >/dev/null)
app=$(ls "$build"/tallyfern_*.deb)
server=$(ls "$build"/tallyfern-sync_*.deb)

desktop-file-validate host/app/dev.tallyfern.desktop.desktop
appstreamcli validate --no-net packaging/dev.tallyfern.desktop.metainfo.xml
lintian --fail-on error "$app" "$server"
echo "packages: $app $server"

# Why the install cannot run here, or nothing when it can.
install_blocker() {
  [ "${TALLYFERN_INSTALL_CHECK:-}" = 0 ] && { echo "TALLYFERN_INSTALL_CHECK=0"; return; }
  [ "$(id -u)" = 0 ] || { echo "not running as root"; return; }
  for tool in apt-get dpkg-query xvfb-run gio pgrep; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; return; }
  done
  # A copy installed before the check is not ours to replace or remove.
  for package in tallyfern tallyfern-sync; do
    if dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
      echo "$package is installed on this machine already"
      return
    fi
  done
  apt-get install --simulate "./$app" "./$server" >/dev/null 2>&1 ||
    echo "apt cannot install the packages here (apt-get install --simulate failed)"
}

# The command line of one action of the installed desktop entry.
action_exec() {
  awk -v group="[Desktop Action $1]" '
    /^\[/ { inside = ($0 == group) }
    inside && /^Exec=/ { sub(/^Exec=/, ""); print; exit }' "$entry"
}

# Started by `launch` (words run under Xvfb), the app is still running a few seconds later.
# It is told apart from other running copies by a data folder of its own.
starts() {
  local home status=0
  home=$(mktemp -d)
  # shellcheck disable=SC2016 # the inner shell expands them
  HOME=$home XDG_DATA_HOME=$home xvfb-run -a sh -c '
    "$@" & sleep 5
    for pid in $(pgrep -x tallyfern); do
      if grep -qz "^XDG_DATA_HOME=$XDG_DATA_HOME\$" /proc/$pid/environ; then kill $pid; exit 0; fi
    done
    exit 1' launch "$@" || status=$?
  rm -rf "$home"
  return $status
}

blocker=$(install_blocker)
if [ -n "$blocker" ]; then
  echo "install check skipped: $blocker"
  exit 0
fi
trap 'apt-get purge -y tallyfern tallyfern-sync >/dev/null 2>&1 || true' EXIT
apt-get install -y "./$app" "./$server" >/dev/null
test -x /usr/bin/tallyfern
test -f /usr/share/metainfo/dev.tallyfern.desktop.metainfo.xml
tallyfern-sync --help >/dev/null
entry=/usr/share/applications/dev.tallyfern.desktop.desktop
starts gio launch "$entry"
new_task=$(action_exec new-task)
[ -n "$new_task" ]
# shellcheck disable=SC2086 # the entry's command line, split into its words
starts $new_task
echo "installed, and started from the desktop entry and its New task action"
