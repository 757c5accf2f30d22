// Resident memory of the app with 20,000 tasks and 1,000 pages loaded (the
// domain benchmark's log of 200,000 changes), against the app over an empty
// log and the floor window in the same run, launched in turn: the host
// process, its web process and its network process, read from /proc once the
// state is loaded and the page has settled; RSS and PSS by kind of mapping,
// and the pages the host and web process hold together, each counted once.
// Figures only. Run: scripts/bench-window.sh memory (as root, for the pages)

import {
  closeSync,
  mkdtempSync,
  openSync,
  readdirSync,
  readFileSync,
  readSync,
  rmSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { appPath } from "../../tests/window/appDriver";
import { buildFixture } from "../domain/fixture";
import { floorPath, launch, median, pidOf, seededDataHome } from "./launch";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const SETTLE_MS = 30_000;

const mib = (kib: number) => kib / 1024;

interface Kib {
  rss: number;
  pss: number;
}

// What a mapping is: anonymous memory (the allocators' and the script engine's heaps),
// shared libraries, or other files (fonts, locale data, shared memory).
function mappingKind(path: string): string {
  if (path === "" || path === "[heap]") return "anonymous";
  if (/\.so(\.|$)/.test(path)) return "libraries";
  return "files";
}

// Resident set and its proportional share (shared pages divided among the processes
// mapping them), in all and by the kind of mapping.
function memoryKib(pid: number): Record<string, Kib> {
  const figures: Record<string, Kib> = { "": { rss: 0, pss: 0 } };
  let kind = "anonymous";
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (mapping) {
      kind = mappingKind(mapping[1]!);
      continue;
    }
    const field = /^(Rss|Pss):\s+(\d+)/.exec(line);
    if (!field) continue;
    const key = field[1] === "Rss" ? "rss" : "pss";
    for (const name of ["", kind]) {
      figures[name] ??= { rss: 0, pss: 0 };
      figures[name][key] += Number(field[2]);
    }
  }
  return figures;
}

// The physical pages resident in these processes, each counted once however many of
// them map it: what they hold together, whatever else runs on the machine (PSS divides
// shared pages among every process mapping them, other programs too). Needs root, which
// alone reads the page frame numbers.
function residentPages(pids: number[]): Set<number> {
  const pages = new Set<number>();
  const CHUNK = 1 << 16;
  const buffer = Buffer.alloc(8 * CHUNK);
  for (const pid of pids) {
    const pagemap = openSync(`/proc/${pid}/pagemap`, "r");
    try {
      for (const line of readFileSync(`/proc/${pid}/maps`, "utf8").split("\n")) {
        const range = /^([0-9a-f]+)-([0-9a-f]+)/.exec(line);
        // The kernel's page above user space is never counted.
        if (!range || line.endsWith("[vsyscall]")) continue;
        const end = parseInt(range[2]!, 16) / 4096;
        for (let page = parseInt(range[1]!, 16) / 4096; page < end; page += CHUNK) {
          const count = Math.min(CHUNK, end - page);
          const read = readSync(pagemap, buffer, 0, 8 * count, 8 * page);
          for (let at = 0; at + 8 <= read; at += 8) {
            const high = buffer.readUInt32LE(at + 4);
            // Bit 63: present; bits 0-54: the frame.
            if (high & 0x80000000) {
              pages.add((high & 0x7fffff) * 2 ** 32 + buffer.readUInt32LE(at));
            }
          }
        }
      }
    } finally {
      closeSync(pagemap);
    }
  }
  // Without root every frame reads as 0.
  if (pages.has(0)) throw new Error("counting each page once needs root");
  return pages;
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
    // Past the snapshot's save, three seconds after the load, and past the engine giving
    // back what loading left as garbage, which takes it 10-30 s.
    await new Promise((settle) => setTimeout(settle, SETTLE_MS));
    const pid = pidOf(binary);
    const figures: Record<string, number> = {};
    if (binary !== floorPath) {
      // The page's own marks: the snapshot read in, then decoded into the state.
      figures["snapshot decoded, ms"] = await session.browser.execute(() => {
        const at = (name: string) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
        return at("tallyfern:snapshot-loaded") - at("tallyfern:snapshot-read");
      });
    }
    const add = (process: string, byKind: Record<string, Kib>) => {
      for (const [kind, kib] of Object.entries(byKind)) {
        const name = kind === "" ? process : `${process} ${kind}`;
        figures[`${name} rss`] = (figures[`${name} rss`] ?? 0) + mib(kib.rss);
        figures[`${name} pss`] = (figures[`${name} pss`] ?? 0) + mib(kib.pss);
      }
    };
    add("host", memoryKib(pid));
    const web: number[] = [];
    // Process names are cut to 15 characters: "WebKitWebProces", "WebKitNetworkPr".
    for (const child of children(pid)) {
      const name = child.name.startsWith("WebKitWeb")
        ? "web"
        : child.name.startsWith("WebKitNet")
          ? "network"
          : child.name;
      if (name === "web") web.push(child.pid);
      add(name, memoryKib(child.pid));
    }
    figures["host + web, each page once"] = residentPages([pid, ...web]).size / 256;
    return figures;
  } finally {
    await session.close();
  }
}

const dataHome = await seededDataHome(buildFixture().log);
const emptyHome = mkdtempSync(join(tmpdir(), "tallyfern-memory-empty-"));
const floorHome = mkdtempSync(join(tmpdir(), "tallyfern-memory-floor-"));
// TALLYFERN_APP_BEFORE names another build of the app to measure beside it, on the same data.
const before = process.env.TALLYFERN_APP_BEFORE;
const sides: Record<string, () => Promise<Record<string, number>>> = {
  app: () => measure(appPath(), dataHome),
  ...(before ? { before: () => measure(resolve(before), dataHome) } : {}),
  "app, empty log": () => measure(appPath(), emptyHome),
  floor: () => measure(floorPath, floorHome),
};
const names = Object.keys(sides);
const rounds: Record<string, Record<string, number>[]> = Object.fromEntries(
  names.map((name) => [name, []]),
);
let first: Record<string, number>;
try {
  // The first start folds the whole log and saves its snapshot; every later one starts from it.
  first = await measure(appPath(), dataHome);
  for (let round = 0; round < ROUNDS; round++) {
    for (const name of names) rounds[name]!.push(await sides[name]!());
  }
} finally {
  for (const home of [dataHome, emptyHome, floorHome]) {
    rmSync(home, { recursive: true, force: true });
  }
}
const figure = (side: string, key: string) => {
  if (key === "host + web rss" || key === "host + web pss") {
    const kind = key.slice(-3);
    return median(rounds[side]!.map((r) => (r[`host ${kind}`] ?? 0) + (r[`web ${kind}`] ?? 0)));
  }
  return median(rounds[side]!.map((r) => r[key] ?? 0));
};
const keys = [...new Set(Object.values(rounds).flatMap((r) => Object.keys(r[0]!)))];
console.log(`MiB, medians of ${ROUNDS} launches, in turn; the app starting from its snapshot`);
console.log(`${"".padEnd(28)}${names.map((n) => n.padStart(16)).join("")}`);
for (const key of new Set([
  "host + web, each page once",
  "host + web rss",
  "host + web pss",
  ...keys,
])) {
  console.log(
    `${key.padEnd(28)}${names.map((n) => figure(n, key).toFixed(1).padStart(16)).join("")}`,
  );
}
const together = (kind: string) => (first[`host ${kind}`] ?? 0) + (first[`web ${kind}`] ?? 0);
console.log(
  `first start, folding the whole log: host + web, each page once ${(first["host + web, each page once"] ?? 0).toFixed(1)}, rss ${together("rss").toFixed(1)}, ` +
    `pss ${together("pss").toFixed(1)}; web rss ${(first["web rss"] ?? 0).toFixed(1)}`,
);
