#!/usr/bin/env bash
# The real app in a real window under Xvfb, on fresh data directories:
# - the page loads and creates its tables through the host; a screenshot;
# - a second launch hands over to the running instance instead of starting anew;
# - a close request ends the process;
# - a relaunch within the close fallback keeps the window;
# - a database that cannot be opened stops start-up with a clear message.
# Prints "smoke: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${SMOKE_IN_XVFB:-}" ]; then
  # A private session bus gives the app its single-instance service.
  SMOKE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" "$@"
fi
app=${TALLYFERN_APP:-build/test/host/app/tallyfern}
bridge=${TALLYFERN_BRIDGE:-build/test/host/bridge/tallyfern-host-bridge}
shot=${SMOKE_SCREENSHOT:-artifacts/window.png}
mkdir -p "$(dirname "$shot")" build/tools
gcc -O1 -o build/tools/close_window tests/window/close_window.c -lX11 || exit 1

passed=0
failed=0
ok() { echo "ok: $1"; passed=$((passed + 1)); }
bad() { echo "FAILED: $1"; failed=$((failed + 1)); }

table_names() {
  printf '%s\n' '{"id":1,"cmd":"db_all","args":{"sql":"SELECT name FROM sqlite_master WHERE type = '"'table'"' ORDER BY name","params":[]}}' |
    "$bridge" "$1" 2>/dev/null
}

# Waits up to $2 tenths of a second for process $1 to end.
wait_gone() {
  for _ in $(seq 1 "$2"); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

running_window() {
  local data=$1 pid db tables=""
  HOME=$data XDG_DATA_HOME=$data "$app" &
  pid=$!
  db=$data/dev.tallyfern.desktop/tallyfern.db
  for _ in $(seq 1 150); do
    [ -f "$db" ] && tables=$(table_names "$db")
    [[ $tables == *'"changes"'* && $tables == *'"meta"'* ]] && break
    sleep 0.1
  done
  if [[ $tables == *'"changes"'* && $tables == *'"meta"'* ]]; then
    ok "page loaded and created changes and meta"
  else
    bad "tables not created: $tables"
  fi

  sleep 0.5 # let the frame paint
  if import -window root "$shot" 2>/dev/null; then ok "screenshot $shot"; else bad "screenshot"; fi

  HOME=$data XDG_DATA_HOME=$data timeout 10 "$app"
  local second=$?
  if [ "$second" -eq 0 ] && kill -0 "$pid" 2>/dev/null &&
    [ "$(pgrep -c -x -f "$app")" -eq 1 ]; then
    ok "second launch handed over to the running app"
  else
    bad "second launch: status $second, $(pgrep -c -x -f "$app") processes"
  fi

  build/tools/close_window Tallyfern
  if wait_gone "$pid" 100; then
    wait "$pid"
    local status=$?
    if [ "$status" -eq 0 ]; then ok "close request ended the process"; else bad "exit status $status"; fi
  else
    bad "process still running after close"
    kill "$pid"
  fi
}

# A close the page does not answer in time (its process is stopped) and a relaunch before
# the host's fallback would destroy the window: the window stays, also once the page's close
# hook catches up, and a later close still ends the process.
relaunch_calls_off_close() {
  local data=$1 pid web db tables=""
  HOME=$data XDG_DATA_HOME=$data "$app" &
  pid=$!
  db=$data/dev.tallyfern.desktop/tallyfern.db
  for _ in $(seq 1 150); do
    [ -f "$db" ] && tables=$(table_names "$db")
    [[ $tables == *'"meta"'* ]] && break
    sleep 0.1
  done
  web=$(pgrep -P "$pid" -f WebKitWebProcess | head -n 1)
  if [ -z "$web" ]; then
    bad "no web process to hold"
    kill "$pid"
    return
  fi
  kill -STOP "$web"
  build/tools/close_window Tallyfern
  sleep 0.5
  HOME=$data XDG_DATA_HOME=$data timeout 10 "$app"
  sleep 4 # past the 3 s fallback
  if kill -0 "$pid" 2>/dev/null && xdotool search --onlyvisible --name '^Tallyfern$' >/dev/null; then
    ok "a relaunch calls off a pending close"
  else
    bad "the window went after the relaunch"
  fi
  kill -CONT "$web" 2>/dev/null
  sleep 3 # the page's close hook runs now, flushes and asks for the window to go
  if kill -0 "$pid" 2>/dev/null && xdotool search --onlyvisible --name '^Tallyfern$' >/dev/null; then
    ok "the page's late close hook leaves the relaunched window"
  else
    bad "the window went when the page's close hook caught up"
  fi
  build/tools/close_window Tallyfern
  if wait_gone "$pid" 100; then
    ok "a later close still ends the process"
  else
    bad "process still running after the later close"
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
}

unopenable_database() {
  local data=$1 output status
  mkdir -p "$data/dev.tallyfern.desktop/tallyfern.db"
  output=$(HOME=$data XDG_DATA_HOME=$data timeout 20 "$app" 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne 0 ] && [[ $output == "Failed to setup app: SQL error: "* ]]; then
    ok "unopenable database stops start-up"
  else
    bad "unopenable database: status $status, output: $output"
  fi
}

data=$(mktemp -d)
running_window "$data/first"
relaunch_calls_off_close "$data/relaunch"
unopenable_database "$data/broken"
rm -rf "$data"
echo "smoke: $passed passed, $failed failed"
