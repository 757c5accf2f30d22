// Start-up with a long history: cold starts of the app over a log of 1,000,000
// changes (the domain benchmark's fixture with a long tail of edits: 20,000
// tasks, 1,000 pages) with the state snapshot the app saved, the same without
// it (the whole log folded), interleaved with cold starts over an empty log and
// of the floor window, medians. First paint from the exec, against the floor's;
// state loaded and where opening went from the page's own marks, counted from
// the page's start, which the log's length does not move.
// Run: scripts/bench-window.sh largeLog

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startBridge } from "../../tests/support/bridgeHost";
import { appPath, type AppSession } from "../../tests/window/appDriver";
import { openLocalDatabase } from "../../ui/core/localDatabase";
import { buildFixture } from "../domain/fixture";
import { coldStart, floorPath, inAppLong, launch, median, seededDataHome } from "./launch";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const CHANGES = Number(process.env.BENCH_CHANGES ?? 1_000_000);

const home = await seededDataHome(buildFixture(CHANGES).log);
const figures = { largePaint: [] as number[], floor: [] as number[] };
const openings = {
  "from the snapshot": [] as Record<string, number>[],
  "without a snapshot (the whole log folded)": [] as Record<string, number>[],
  "over an empty log (reference)": [] as Record<string, number>[],
};

const MARKS = [
  "first-contentful-paint",
  "tallyfern:snapshot-read",
  "tallyfern:snapshot-loaded",
  "tallyfern:log-folded",
  "tallyfern:state-built",
  "tallyfern:state-loaded",
];

/** The page's marks of a cold start over this data, once the state is loaded. */
async function opening(dataHome: string): Promise<Record<string, number>> {
  const session = await launch(appPath(), dataHome);
  try {
    return await timeline(session);
  } finally {
    await session.close();
  }
}

async function timeline(session: AppSession): Promise<Record<string, number>> {
  return (await session.browser.executeAsync((names: string[], done: (m: unknown) => void) => {
    const poll = () => {
      if (performance.getEntriesByName("tallyfern:state-loaded").length === 0) {
        setTimeout(poll, 10);
        return;
      }
      done(
        Object.fromEntries(names.map((n) => [n, performance.getEntriesByName(n)[0]?.startTime])),
      );
    };
    poll();
  }, MARKS)) as Record<string, number>;
}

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
  const emptyHome = mkdtempSync(join(tmpdir(), "tallyfern-empty-"));
  try {
    for (let round = 0; round < ROUNDS; round++) {
      await snapshot(saved);
      figures.largePaint.push((await coldStart(appPath(), home)).paint);
      await snapshot(saved);
      openings["from the snapshot"].push(await opening(home));
      await snapshot([]);
      openings["without a snapshot (the whole log folded)"].push(await opening(home));
      openings["over an empty log (reference)"].push(await opening(emptyHome));
      figures.floor.push((await coldStart(floorPath)).paint);
    }
  } finally {
    rmSync(emptyHome, { recursive: true, force: true });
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
console.log(`${CHANGES.toLocaleString("en")} changes, ${ROUNDS} rounds, medians:`);
console.log(
  `first paint from the exec: app over the large log ${median(figures.largePaint).toFixed(0)} ms, ` +
    `floor window ${floor.toFixed(0)} ms (${(median(figures.largePaint) / floor).toFixed(2)}×)`,
);
const loaded = (marks: Record<string, number>[]) =>
  median(marks.map((m) => m["tallyfern:state-loaded"] ?? Number.NaN));
const reference = loaded(openings["over an empty log (reference)"]);
for (const [name, marks] of Object.entries(openings)) {
  const at = Object.fromEntries(
    MARKS.map((mark) => [mark, Math.round(median(marks.map((m) => m[mark] ?? Number.NaN)))]),
  );
  const extra = loaded(marks) - reference;
  console.log(
    `opening ${name}: ms from the page's start`,
    at,
    `state loaded +${extra.toFixed(0)} ms`,
  );
}
