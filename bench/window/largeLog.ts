// Start-up with a long history: cold starts of the app over a log of 1,000,000
// changes (the domain benchmark's fixture with a long tail of edits: 20,000
// tasks, 1,000 pages) with the state snapshot the app saved, the same without
// it (the whole log folded), interleaved with cold starts over an empty log and
// of the floor window; first paint and state loaded from the exec, medians.
// Run: scripts/bench-window.sh largeLog

import { rmSync } from "node:fs";
import { join } from "node:path";
import { startBridge } from "../../tests/support/bridgeHost";
import { appPath } from "../../tests/window/appDriver";
import { openLocalDatabase } from "../../ui/core/localDatabase";
import { buildFixture } from "../domain/fixture";
import { coldStart, floorPath, inAppLong, launch, median, seededDataHome } from "./launch";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const CHANGES = Number(process.env.BENCH_CHANGES ?? 1_000_000);

const home = await seededDataHome(buildFixture(CHANGES).log);
const figures = {
  large: [] as number[],
  largePaint: [] as number[],
  whole: [] as number[],
  empty: [] as number[],
  floor: [] as number[],
};

/** The snapshot's parts as stored, or, given parts, stores exactly those (none: no snapshot). */
async function snapshot(parts?: readonly string[]): Promise<string[]> {
  const bridge = startBridge(join(home, "dev.tallyfern.desktop", "tallyfern.db"));
  try {
    const log = await openLocalDatabase(bridge.invoke);
    if (parts !== undefined) await log.saveSnapshot(parts);
    return await log.snapshot();
  } finally {
    await bridge.close();
  }
}

try {
  // The first open writes the device's id and, once idle, the snapshot.
  const first = await launch(appPath(), home);
  try {
    while ((await snapshot()).length === 0) await new Promise((wait) => setTimeout(wait, 1000));
  } finally {
    await first.close();
  }
  const saved = await snapshot();
  console.log(
    `snapshot: ${saved.length} parts, ${(saved.reduce((sum, part) => sum + part.length, 0) / 1e6).toFixed(1)} M characters`,
  );
  for (let round = 0; round < ROUNDS; round++) {
    await snapshot(saved);
    const large = await coldStart(appPath(), home);
    figures.large.push(large.loaded);
    figures.largePaint.push(large.paint);
    await snapshot([]);
    figures.whole.push((await coldStart(appPath(), home)).loaded);
    figures.empty.push((await coldStart(appPath())).loaded);
    figures.floor.push((await coldStart(floorPath)).paint);
  }
  const session = await launch(appPath(), home);
  try {
    console.log("opening, in the page (ms):", await inAppLong(session, "loadBreakdown"));
  } finally {
    await session.close();
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}
const floor = median(figures.floor);
const line = (name: string, values: number[]) =>
  console.log(
    `${name.padEnd(44)} ${median(values).toFixed(0).padStart(6)} ms  ${(median(values) / floor).toFixed(2)}× the floor's first paint`,
  );
console.log(`${CHANGES.toLocaleString("en")} changes, ${ROUNDS} rounds, medians:`);
line("app over the large log: first paint", figures.largePaint);
line("app over the large log: state loaded", figures.large);
line("the same without a snapshot: state loaded", figures.whole);
line("app over an empty log: state loaded", figures.empty);
line("floor window: first paint", figures.floor);
