#!/usr/bin/env bash
# Installs what Tallyfern needs on Debian 12 (missing packages only) and the
# npm dependencies from the lock file. Safe to run again; quick when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev libsqlite3-dev nlohmann-json3-dev libsimdjson-dev
  libsecret-1-dev libcurl4-openssl-dev libnotify-dev dunst libboost-dev libssl-dev
  libgtest-dev googletest libx11-dev libglib2.0-dev-bin
  clang-format nodejs npm
  xvfb xauth dbus-daemon dbus-bin xdotool gnome-keyring imagemagick webkit2gtk-driver chromium
  fonts-dejavu-core fonts-noto-color-emoji
  lintian desktop-file-utils appstream
  postgresql-15 libpq-dev
)

missing=()
for pkg in "${packages[@]}"; do
  # A newer Node.js installed outside Debian's packages serves just as well.
  case $pkg in
    nodejs | npm) command -v node >/dev/null && command -v npm >/dev/null && continue ;;
  esac
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci wipes node_modules, so run it only when the lock file changed.
stamp=node_modules/.tallyfern-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
