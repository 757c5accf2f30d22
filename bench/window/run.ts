// In-window benchmarks under Xvfb, each figure a ratio against a reference
// measured in the same run, rounds interleaved (A B A B …), medians:
// - cold start to first paint and to the state loaded, against the floor window
//   (bench/window/floor.c: GTK, one web view, a tiny page from a custom scheme),
//   and where the app's start goes on the page's own clock;
// - the host round trip and large reads, against the floor window answering the
//   same JSON text from a worker thread;
// - change-log appends through the page and through the bridge, against Python's
//   sqlite3 executemany of the same rows (bench/window/append_floor.py).
// Run: scripts/bench-window.sh

import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startBridge } from "../../tests/support/bridgeHost";
import { appPath, type AppSession } from "../../tests/window/appDriver";
import { openLocalDatabase } from "../../ui/core/localDatabase";
import { benchChanges } from "./changes";
import { coldStart, floorPath, inApp, launch, median, PAGE_STEPS } from "./launch";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 10);
const APPEND = 10_000;
const STORED = 100_000;

const figures = new Map<string, number[]>();
const record = (name: string, value: number) => {
  if (!figures.has(name)) figures.set(name, []);
  figures.get(name)!.push(value);
};

// The floor's side of each figure: the same loop over its own channel, the
// answer parsed as the app's invoker parses it.
const floorScripts = {
  roundTrip: `
    const [calls, group] = arguments;
    const channel = window.webkit.messageHandlers.floor;
    const samples = [];
    for (let done = 0; done < calls; done += group) {
      const start = performance.now();
      for (let i = 0; i < group; i++) JSON.parse(await channel.postMessage("ping"));
      samples.push((performance.now() - start) / group);
    }
    samples.sort((a, b) => a - b);
    return samples[samples.length >> 1];`,
  store: `await window.webkit.messageHandlers.floor.postMessage("store:" + arguments[0]);`,
  read: `
    const start = performance.now();
    JSON.parse(await window.webkit.messageHandlers.floor.postMessage("get"));
    return performance.now() - start;`,
};

function inFloor<T>(session: AppSession, body: string, ...args: unknown[]): Promise<T> {
  const script =
    `const done = arguments[arguments.length - 1];` +
    `(async function () { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))` +
    `.then(done, (e) => done({ error: String(e) }));`;
  return session.browser.executeAsync(script, ...args) as Promise<T>;
}

async function coldStarts() {
  for (let round = 0; round < ROUNDS; round++) {
    const app = await coldStart(appPath());
    const floor = await coldStart(floorPath);
    record("cold start: app first paint", app.paint);
    record("cold start: app state loaded", app.loaded);
    record("cold start: floor first paint", floor.paint);
    for (const [step, label] of Object.entries(PAGE_STEPS)) {
      record(`page: app ${label}`, app.page[step as keyof typeof PAGE_STEPS]);
    }
    record(`page: floor ${PAGE_STEPS.paint}`, floor.page.paint);
  }
}

async function channelFigures() {
  const app = await launch(appPath());
  const floor = await launch(floorPath);
  try {
    await inApp(app, "roundTrip", 200);
    await inFloor(floor, floorScripts.roundTrip, 200, 20);
    await inApp(app, "prepareRows", 10000);
    const rows = await inApp<string>(app, "rowsText");
    await inApp(app, "fillLog", STORED, 1_000_000);
    const log = await inApp<string>(app, "changesText");
    for (let round = 0; round < ROUNDS; round++) {
      record("round trip: app", await inApp(app, "roundTrip", 2000));
      record("round trip: floor", await inFloor(floor, floorScripts.roundTrip, 2000, 20));
      record("db_all 10,000 x 5: app", await inApp(app, "readRows"));
      await inFloor(floor, floorScripts.store, rows);
      record("db_all 10,000 x 5: floor", await inFloor(floor, floorScripts.read));
      record("all() of 100,000: app", await inApp(app, "readLog"));
      await inFloor(floor, floorScripts.store, log);
      record("all() of 100,000: floor", await inFloor(floor, floorScripts.read));
    }
  } finally {
    await app.close();
    await floor.close();
  }
}

function pythonAppend(dbPath: string, offset: number, rowsFile: string): number {
  const rows = benchChanges(APPEND, offset).map((c) => [
    c.hlc,
    c.entity,
    c.id,
    c.field,
    JSON.stringify(c.value),
  ]);
  writeFileSync(rowsFile, JSON.stringify(rows));
  return Number(execFileSync("python3", ["bench/window/append_floor.py", dbPath, rowsFile]));
}

async function appendFigures() {
  const dir = mkdtempSync(join(tmpdir(), "tallyfern-append-"));
  const app = await launch(appPath());
  const bridge = startBridge(join(dir, "bridge.db"));
  try {
    const bridgeLog = await openLocalDatabase(bridge.invoke);
    for (let round = 0; round < ROUNDS; round++) {
      const offset = 2_000_000 + round * APPEND;
      record("append 10,000: app", await inApp(app, "append", APPEND, offset));
      const batch = benchChanges(APPEND, offset);
      const start = performance.now();
      await bridgeLog.append(batch);
      record("append 10,000: bridge", performance.now() - start);
      record(
        "append 10,000: python",
        pythonAppend(join(dir, "python.db"), offset, join(dir, "rows.json")),
      );
    }
  } finally {
    await bridge.close();
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

function report(name: string, reference: string) {
  const value = median(figures.get(name)!);
  const base = median(figures.get(reference)!);
  console.log(
    `${name.padEnd(32)} ${value.toFixed(2).padStart(9)} ms   ${reference.padEnd(32)} ${base
      .toFixed(2)
      .padStart(9)} ms   ratio ${(value / base).toFixed(2)}`,
  );
}

console.log("app:", appPath(), " floor:", floorPath, " rounds:", ROUNDS);
await coldStarts();
await channelFigures();
await appendFigures();
console.log("medians of interleaved rounds:");
report("cold start: app first paint", "cold start: floor first paint");
report("cold start: app state loaded", "cold start: floor first paint");
report("round trip: app", "round trip: floor");
report("db_all 10,000 x 5: app", "db_all 10,000 x 5: floor");
report("all() of 100,000: app", "all() of 100,000: floor");
report("append 10,000: app", "append 10,000: python");
report("append 10,000: bridge", "append 10,000: python");
console.log("cold start on the page's clock, from its navigation start (medians):");
for (const [name, values] of figures) {
  if (name.startsWith("page: "))
    console.log(`  ${name.slice(6).padEnd(34)} ${median(values).toFixed(1).padStart(7)} ms`);
}
