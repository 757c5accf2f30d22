// Run: npx vitest bench --run --root . --execArgv=--expose-gc bench/domain/memory.bench.ts
// Prints the heap that the materialised state of the benchmark log keeps alive.
import { bench, describe } from "vitest";
import { Materializer } from "../../ui/domain/materializer";
import { buildFixture } from "./fixture";

const collect = (globalThis as { gc?: () => void }).gc;

function heapUsedMiB(): number {
  collect?.();
  return process.memoryUsage().heapUsed / 2 ** 20;
}

// The change log hands over a fresh list on every read; only the materializer keeps anything.
function materialiseFreshLog() {
  const log = buildFixture().log;
  const withLog = heapUsedMiB();
  const materializer = new Materializer();
  materializer.add(log);
  materializer.state();
  return { materializer, withLog, changes: log.length };
}

const base = heapUsedMiB();
const { materializer, withLog, changes } = materialiseFreshLog();
const retained = heapUsedMiB();
const state = materializer.state();

console.log(
  collect
    ? `${changes} changes: the log as read takes ${(withLog - base).toFixed(1)} MiB; ` +
        `the materializer with its state keeps ${(retained - base).toFixed(1)} MiB ` +
        `(${state.tasks.size} tasks, ${state.projects.size} projects, ${state.pages.size} pages)`
    : "Heap figures need --execArgv=--expose-gc",
);

describe("materialised state", () => {
  bench("state() with nothing new", () => {
    materializer.state();
  });
});
