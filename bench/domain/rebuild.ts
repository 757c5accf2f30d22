// Growth of the full rebuild with the log's length: microseconds a change for
// logs of 20,000, 200,000 and 1,000,000 changes of the benchmark fixture (each
// the start of the next), rounds interleaved, medians; the figure is the ratio
// at 1,000,000 against 20,000. Each log is read as the app reads it: pages of
// JSON text, each parsed and folded as it arrives. Beside it, the same logs
// parsed whole first and then folded (the log held as read), and the state of
// each log loaded from its snapshot.
// Each measurement starts from a collected heap, so none pays for another's garbage.
// Run: node --expose-gc --max-old-space-size=4096 --import tsx bench/domain/rebuild.ts
import { READ_PAGE } from "../../ui/core/changeLog";
import { Materializer } from "../../ui/domain/materializer";
import { decodeSnapshot, encodeSnapshot } from "../../ui/domain/stateSnapshot";
import { buildFixture } from "./fixture";

const SIZES = [20_000, 200_000, 1_000_000];
const ROUNDS = 7;
const collect = (globalThis as { gc?: () => void }).gc ?? (() => undefined);

const longest = buildFixture(SIZES[SIZES.length - 1]).log;
if (longest.length !== SIZES[SIZES.length - 1])
  throw new Error("the fixture is shorter than asked");
const pagesOf = (size: number) => {
  const pages: string[] = [];
  for (let start = 0; start < size; start += READ_PAGE) {
    pages.push(JSON.stringify(longest.slice(start, Math.min(size, start + READ_PAGE))));
  }
  return pages;
};
const logs = SIZES.map(pagesOf);
const place = { position: null, skipped: 0, greatest: null };
const snapshots = await Promise.all(
  logs.map((pages) => {
    const materializer = new Materializer();
    for (const page of pages) materializer.add(JSON.parse(page) as unknown[]);
    return encodeSnapshot(materializer, place, () => Promise.resolve());
  }),
);

const ways = {
  "page by page": (pages: string[]) => {
    const materializer = new Materializer();
    for (const page of pages) materializer.add(JSON.parse(page) as unknown[]);
    materializer.state();
  },
  "held whole": (pages: string[]) => {
    const log = pages.flatMap((page) => JSON.parse(page) as unknown[]);
    const materializer = new Materializer();
    materializer.add(log);
    materializer.state();
  },
};
const perChange = new Map(Object.keys(ways).map((way) => [way, SIZES.map(() => [] as number[])]));
const fromSnapshot = SIZES.map(() => [] as number[]);

for (let round = 0; round < ROUNDS; round++) {
  for (const [way, fold] of Object.entries(ways)) {
    logs.forEach((pages, i) => {
      collect();
      const start = performance.now();
      fold(pages);
      perChange.get(way)![i]!.push(((performance.now() - start) * 1000) / SIZES[i]!);
    });
  }
  for (const [i, parts] of snapshots.entries()) {
    collect();
    const start = performance.now();
    (await decodeSnapshot(parts))!.materializer.state();
    fromSnapshot[i]!.push(performance.now() - start);
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1]!;
for (const [way, figures] of perChange) {
  const base = median(figures[0]!);
  console.log(`${way}:`);
  SIZES.forEach((size, i) => {
    const figure = median(figures[i]!);
    console.log(
      `${size.toLocaleString("en").padStart(11)} changes: ${figure.toFixed(3)} µs a change, ${(figure / base).toFixed(2)}× that at 20,000`,
    );
  });
}
console.log("state from the snapshot:");
SIZES.forEach((size, i) => {
  const megabytes = snapshots[i]!.reduce((sum, part) => sum + part.length, 0) / 1e6;
  console.log(
    `${size.toLocaleString("en").padStart(11)} changes: ${median(fromSnapshot[i]!).toFixed(1)} ms (${megabytes.toFixed(1)} M characters stored in ${snapshots[i]!.length} parts)`,
  );
});
