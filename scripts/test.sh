#!/usr/bin/env bash
# Sets everything up, then builds and runs every test: C++ (also under
# sanitizers), interface unit and integration tests, static checks, and the
# real window under Xvfb. Ends with one line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1

reports=build/reports
rm -rf "$reports" && mkdir -p "$reports" artifacts
passed=0
failed=0
broken=()

count() { passed=$((passed + $1)); failed=$((failed + $2)); }
fail_step() { broken+=("$1"); }

# ctest prints "NN% tests passed, F tests failed out of T".
ctest_counts() {
  local log=$1 line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  [ -n "$line" ] || return 1
  local f t
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  count $((t - f)) "$f"
}

build_and_ctest() {
  local name=$1
  shift
  echo "== C++ ($name)"
  if ! cmake -S . -B "build/$name" -G Ninja "$@" >"$reports/cmake-$name.log" 2>&1 ||
    ! cmake --build "build/$name" >>"$reports/cmake-$name.log" 2>&1; then
    tail -n 40 "$reports/cmake-$name.log"
    fail_step "build $name"
    return 1
  fi
  ctest --test-dir "build/$name" --output-on-failure -j"$(nproc)" 2>&1 | tee "$reports/ctest-$name.log" | tail -n 3
  ctest_counts "$reports/ctest-$name.log" || fail_step "ctest $name"
}

# Passed and failed tests of a Vitest JSON report; a run that failed without a failing
# test (a file that did not load) counts as one failure.
vitest_counts() {
  node -e 'const r = require(require("path").resolve(process.argv[1]));
    console.log(r.numPassedTests, r.numFailedTests + (r.success || r.numFailedTests ? 0 : 1))' "$1"
}

# run_vitest NAME [VITEST ARGS…]; $display set to "xvfb" gives the run an X server.
run_vitest() {
  local name=$1
  shift
  echo "== Vitest ($name)"
  local out="$reports/vitest-$name.json" x=()
  [ "${display:-}" = xvfb ] && x=(xvfb-run -a -s "-screen 0 1280x800x24")
  NO_COLOR=1 scripts/with-keyring.sh "${x[@]}" npx vitest run --reporter=default --reporter=json \
    --outputFile="$out" "$@" >"$reports/vitest-$name.log" 2>&1
  grep -E "Test Files|Tests  |FAIL|×|^[A-Za-z]*Error:" "$reports/vitest-$name.log" | head -n 40
  if [ -f "$out" ]; then
    # shellcheck disable=SC2046
    count $(vitest_counts "$out")
  else
    fail_step "vitest $name"
  fi
}

check() {
  local name=$1
  shift
  echo "== $name"
  "$@" >"$reports/$name.log" 2>&1 || {
    tail -n 30 "$reports/$name.log"
    fail_step "$name"
  }
}

build_and_ctest test -DCMAKE_BUILD_TYPE=Debug -DTALLYFERN_WERROR=ON -DTALLYFERN_AUTOMATION=ON
build_and_ctest asan -DCMAKE_BUILD_TYPE=Debug -DTALLYFERN_WERROR=ON -DTALLYFERN_SANITIZE=ON -DTALLYFERN_BUILD_APP=OFF

export TALLYFERN_BRIDGE=$PWD/build/test/host/bridge/tallyfern-host-bridge
export TALLYFERN_APP=$PWD/build/test/host/app/tallyfern
export TALLYFERN_SYNC=$PWD/build/test/server/tallyfern-sync

check typecheck npx tsc --noEmit -p .
check eslint npx eslint .
check prettier npx prettier --check .
check packages packaging/check.sh build/packages
check clang-format bash -c 'git ls-files "host/*.cpp" "host/*.h" "tests/*.c" | xargs clang-format --dry-run -Werror'

run_vitest all
# Dates must hold in zones with and without daylight-saving changes.
for zone in America/New_York Europe/London UTC; do
  TZ=$zone run_vitest "dates-${zone//\//-}" ui/dates
done

run_vitest browser --config tests/browser/vitest.config.ts
display=xvfb run_vitest window --config tests/window/vitest.config.ts

echo "== Real window (Xvfb)"
tests/window/smoke.sh 2>&1 | tee "$reports/smoke.log" | tail -n 5
line=$(grep -E '^smoke: [0-9]+ passed, [0-9]+ failed' "$reports/smoke.log" | tail -n 1)
if [ -n "$line" ]; then
  # shellcheck disable=SC2046
  count $(sed -E 's/smoke: ([0-9]+) passed, ([0-9]+) failed/\1 \2/' <<<"$line")
else
  fail_step smoke
fi

status=0
if ((${#broken[@]})); then
  echo "Broken steps: ${broken[*]}"
  status=1
fi
((failed == 0)) || status=1
echo "$passed passed, $failed failed"
exit $status
