// Growth of the full rebuild with the log's length: microseconds a change for
// logs of 20,000, 200,000 and 1,000,000 changes of the benchmark fixture (each
// the start of the next), rounds interleaved, medians; the figure is the ratio
// at 1,000,000 against 20,000. Each log is passed through JSON, as a real read.
// Run: node --max-old-space-size=4096 --import tsx bench/domain/rebuild.ts
import { Materializer } from "../../ui/domain/materializer";
import { buildFixture } from "./fixture";

const SIZES = [20_000, 200_000, 1_000_000];
const ROUNDS = 7;

const longest = buildFixture(SIZES[SIZES.length - 1]).log;
const logs = SIZES.map((size) => JSON.parse(JSON.stringify(longest.slice(0, size))) as unknown[]);
if (longest.length !== SIZES[SIZES.length - 1])
  throw new Error("the fixture is shorter than asked");
const perChange = SIZES.map(() => [] as number[]);

for (let round = 0; round < ROUNDS; round++) {
  logs.forEach((log, i) => {
    const start = performance.now();
    const materializer = new Materializer();
    materializer.add(log);
    materializer.state();
    perChange[i]!.push(((performance.now() - start) * 1000) / log.length);
  });
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1]!;
const base = median(perChange[0]!);
SIZES.forEach((size, i) => {
  const figure = median(perChange[i]!);
  console.log(
    `${size.toLocaleString("en").padStart(9)} changes: ${figure.toFixed(3)} µs a change, ${(figure / base).toFixed(2)}× that at 20,000`,
  );
});
