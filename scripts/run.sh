#!/usr/bin/env bash
# Sets everything up, builds the app and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target tallyfern
exec build/release/host/app/tallyfern
