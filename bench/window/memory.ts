// Resident memory of the app with 20,000 tasks and 1,000 pages loaded (the
// domain benchmark's log of 200,000 changes), against the floor window in the
// same run: the host process, its web process and its network process, read
// from /proc once the state is loaded and the page has settled. Figures only.
// Run: scripts/bench-window.sh memory

import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { appPath } from "../../tests/window/appDriver";
import { buildFixture } from "../domain/fixture";
import { floorPath, launch, median, pidOf, seededDataHome } from "./launch";

const ROUNDS = 3;

const mib = (kib: number) => kib / 1024;

// Resident set and its proportional share (shared pages divided among the processes mapping them).
function memoryKib(pid: number): { rss: number; pss: number } {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (name: string) =>
    Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
  return { rss: field("Rss"), pss: field("Pss") };
}

function children(pid: number): { pid: number; name: string }[] {
  const found: { pid: number; name: string }[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === pid) found.push({ pid: Number(entry), name });
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

async function measure(binary: string, dataHome: string) {
  const session = await launch(binary, dataHome);
  try {
    if (binary !== floorPath) {
      await session.browser
        .$('main[aria-busy="false"]')
        .waitForExist({ timeout: 120000, interval: 100 });
    }
    await new Promise((settle) => setTimeout(settle, 3000));
    const pid = pidOf(binary);
    const figures: Record<string, number> = {};
    const add = (name: string, kib: { rss: number; pss: number }) => {
      figures[`${name} rss`] = (figures[`${name} rss`] ?? 0) + mib(kib.rss);
      figures[`${name} pss`] = (figures[`${name} pss`] ?? 0) + mib(kib.pss);
    };
    add("host", memoryKib(pid));
    // Process names are cut to 15 characters: "WebKitWebProces", "WebKitNetworkPr".
    for (const child of children(pid)) {
      add(
        child.name.startsWith("WebKitWeb")
          ? "web"
          : child.name.startsWith("WebKitNet")
            ? "network"
            : child.name,
        memoryKib(child.pid),
      );
    }
    return figures;
  } finally {
    await session.close();
  }
}

const dataHome = await seededDataHome(buildFixture().log);
const emptyHome = mkdtempSync(join(tmpdir(), "tallyfern-memory-floor-"));
const rounds: { app: Record<string, number>; floor: Record<string, number> }[] = [];
try {
  for (let round = 0; round < ROUNDS; round++) {
    rounds.push({
      app: await measure(appPath(), dataHome),
      floor: await measure(floorPath, emptyHome),
    });
  }
} finally {
  rmSync(dataHome, { recursive: true, force: true });
  rmSync(emptyHome, { recursive: true, force: true });
}
for (const side of ["app", "floor"] as const) {
  const keys = Object.keys(rounds[0]![side]);
  const parts = keys.map(
    (key) => `${key} ${median(rounds.map((r) => r[side][key] ?? 0)).toFixed(1)}`,
  );
  const together = (kind: string) =>
    median(rounds.map((r) => (r[side][`host ${kind}`] ?? 0) + (r[side][`web ${kind}`] ?? 0)));
  console.log(
    `${side}: MiB, medians of ${ROUNDS}: ${parts.join(", ")}; host + web rss ${together("rss").toFixed(1)}, pss ${together("pss").toFixed(1)}`,
  );
}
