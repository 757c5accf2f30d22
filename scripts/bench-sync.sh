#!/usr/bin/env bash
# Client-side sync benchmark (see docs/performance.md): a release build of the host
# bridge and the sync server, then bench/sync/pull.ts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYFERN_AUTOMATION=ON >/dev/null
cmake --build build/bench --target tallyfern-host-bridge tallyfern-sync
TALLYFERN_BRIDGE=$PWD/build/bench/host/bridge/tallyfern-host-bridge \
  TALLYFERN_SYNC=$PWD/build/bench/server/tallyfern-sync npx tsx bench/sync/pull.ts
