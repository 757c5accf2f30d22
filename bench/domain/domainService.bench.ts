// The cost of a local edit on a 200,000-change log once the state is cached:
// appending one addTask batch folds only its own changes, and reading the state
// with nothing new returns the cached object.
// Run: npx vitest bench --run --root . bench/domain/domainService.bench.ts
import { bench, describe } from "vitest";
import type { Change } from "../../ui/core/change";
import { createHlcClock } from "../../ui/core/hlc";
import { createDomainService, type DomainService } from "../../ui/domain/domainService";
import { DEFAULT_SNAPSHOT_POLICY } from "../../ui/domain/stateCache";
import { memoryChangeLog } from "../../ui/domain/testing/memoryChangeLog";
import { buildFixture } from "./fixture";

const fixture = buildFixture();

// An in-memory log, so that the figures are the service's own work and not the database's.
async function cachedService(): Promise<DomainService> {
  const log = memoryChangeLog();
  await log.append(fixture.log);
  let next = 0;
  const service = createDomainService({
    log,
    clock: createHlcClock("bench-node"),
    newId: () => `bench-task-${next++}`,
    now: () => new Date(),
    // No snapshot saved in the background of the measurements.
    snapshots: { ...DEFAULT_SNAPSHOT_POLICY, after: Number.POSITIVE_INFINITY },
  });
  await service.state();
  return service;
}

const appending = await cachedService();
const reading = await cachedService();
const editing = await cachedService();

const first = await reading.state();
if ((await reading.state()) !== first) throw new Error("state() with nothing new must not rebuild");

// Fresh batches made ahead, so that making them is not timed; one per run.
const APPENDS = 2000;
const WARMUP = 100;
const batches: Change[][] = Array.from({ length: APPENDS + WARMUP }, () => fixture.nextTaskBatch());
let nextBatch = 0;

describe("DomainService on a 200,000-change log", () => {
  bench(
    "append one addTask batch (9 changes) into the cached state",
    async () => {
      const batch = batches[nextBatch++];
      if (!batch) throw new Error("out of prepared batches");
      await appending.append(batch);
    },
    { time: 0, iterations: APPENDS, warmupTime: 0, warmupIterations: WARMUP },
  );

  bench("state() with nothing new", async () => {
    await reading.state();
  });

  // The whole local edit as the store sees it: the operation reads the state
  // (building the tasks map that the last fold changed), checks, appends and folds.
  bench("addTask operation, state included", async () => {
    await editing.addTask({ title: "Call mom", projectId: null, priority: 4, due: null });
  });
});
