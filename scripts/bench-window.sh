#!/usr/bin/env bash
# In-window benchmarks (see docs/performance.md). Needs the test build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYFERN_AUTOMATION=ON >/dev/null
cmake --build build/bench --target tallyfern
npx vite build --logLevel warn --config bench/window/vite.config.ts
TALLYFERN_APP=$PWD/build/bench/host/app/tallyfern xvfb-run -a -s "-screen 0 1280x800x24" npx tsx bench/window/run.ts
