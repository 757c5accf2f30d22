#!/usr/bin/env bash
# Builds the two Debian packages and runs the standard validators over them:
# desktop-file-validate, appstreamcli and lintian (failing on errors). With
# TALLYFERN_INSTALL_CHECK=1 (as root, on a machine that may be changed) it then
# installs them with apt, starts the app from its desktop entry under Xvfb,
# and removes them again.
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

if [ "${TALLYFERN_INSTALL_CHECK:-}" = 1 ]; then
  apt-get install -y "./$app" "./$server" >/dev/null
  trap 'apt-get remove -y tallyfern tallyfern-sync >/dev/null' EXIT
  test -x /usr/bin/tallyfern
  test -f /usr/share/metainfo/dev.tallyfern.desktop.metainfo.xml
  tallyfern-sync --help >/dev/null
  # Started from its desktop entry, the app is still running a few seconds later. It is
  # told apart from other running copies by its own data folder.
  home=$(mktemp -d)
  HOME=$home XDG_DATA_HOME=$home xvfb-run -a sh -c \
    'gio launch /usr/share/applications/dev.tallyfern.desktop.desktop; sleep 5
     for pid in $(pgrep -x tallyfern); do
       if grep -qz "^XDG_DATA_HOME=$XDG_DATA_HOME\$" /proc/$pid/environ; then kill $pid; exit 0; fi
     done
     exit 1'
  rm -rf "$home"
  echo "installed and started from the desktop entry"
fi
