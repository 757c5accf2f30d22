#!/usr/bin/env bash
# Starts the built app in a real window under Xvfb on a fresh data directory,
# checks that the page loaded and created its tables through the host, takes
# a screenshot, asks the window to close and checks that the process ended.
set -uo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${SMOKE_IN_XVFB:-}" ]; then
  SMOKE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
app=${TALLYFERN_APP:-build/test/host/app/tallyfern}
bridge=${TALLYFERN_BRIDGE:-build/test/host/bridge/tallyfern-host-bridge}
shot=${SMOKE_SCREENSHOT:-artifacts/window.png}
mkdir -p "$(dirname "$shot")" build/tools
gcc -O1 -o build/tools/close_window tests/window/close_window.c -lX11 || exit 1

main() {
  local data pid db passed=0 failed=0
  data=$(mktemp -d)
  ok() { echo "ok: $1"; passed=$((passed + 1)); }
  bad() { echo "FAILED: $1"; failed=$((failed + 1)); }

  XDG_DATA_HOME=$data "$app" &
  pid=$!
  db=$data/dev.tallyfern.desktop/tallyfern.db

  local tables=""
  for _ in $(seq 1 150); do
    if [ -f "$db" ]; then
      tables=$(printf '%s\n' '{"id":1,"cmd":"db_all","args":{"sql":"SELECT name FROM sqlite_master WHERE type = '"'table'"' ORDER BY name","params":[]}}' |
        "$bridge" "$db" 2>/dev/null)
      [[ $tables == *'"changes"'* && $tables == *'"meta"'* ]] && break
    fi
    sleep 0.1
  done
  if [[ $tables == *'"changes"'* && $tables == *'"meta"'* ]]; then
    ok "page loaded and created changes and meta"
  else
    bad "tables not created: $tables"
  fi

  sleep 0.5 # let the frame paint
  if import -window root "$shot" 2>/dev/null; then ok "screenshot $shot"; else bad "screenshot"; fi

  if build/tools/close_window Tallyfern; then
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  if kill -0 "$pid" 2>/dev/null; then
    bad "process still running after close"
    kill "$pid"
  else
    wait "$pid"
    local status=$?
    if [ "$status" -eq 0 ]; then ok "closed and exited 0"; else bad "exit status $status"; fi
  fi
  rm -rf "$data"
  echo "smoke: $passed passed, $failed failed"
}
main
