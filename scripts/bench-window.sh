#!/usr/bin/env bash
# In-window benchmarks against their references (see docs/performance.md). Needs the test build.
# Usage: scripts/bench-window.sh [memory]   (without an argument: start-up, channel and appends)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYFERN_AUTOMATION=ON >/dev/null
cmake --build build/bench --target tallyfern tallyfern-host-bridge
# shellcheck disable=SC2046 # pkg-config's flags are separate words
cc -O2 -o build/bench/floor bench/window/floor.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
npx vite build --logLevel warn --config bench/window/vite.config.ts
TALLYFERN_APP=$PWD/build/bench/host/app/tallyfern \
  TALLYFERN_BRIDGE=$PWD/build/bench/host/bridge/tallyfern-host-bridge \
  TALLYFERN_FLOOR=$PWD/build/bench/floor \
  xvfb-run -a -s "-screen 0 1280x800x24" npx tsx "bench/window/${1:-run}.ts"
