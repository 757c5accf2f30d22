// The state snapshot through the real host code: opening from it folds only the
// rows after its position, and a snapshot the log no longer holds (or a damaged
// one) is ignored, the whole log folded and the snapshot saved again.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { Change } from "../core/change";
import type { ChangeLog } from "../core/changeLog";
import { formatHlc } from "../core/hlc";
import { openLocalDatabase } from "../core/localDatabase";
import { loadState, StateCache, type SnapshotPolicy, type StateLog } from "./stateCache";
import { memoryChangeLog } from "./testing/memoryChangeLog";
import { seededRandom } from "./testing/random";
import { canonical, randomChange } from "./testing/randomChanges";
import { stateOf } from "./testing/states";
import { SNAPSHOT_FORMAT } from "./stateSnapshot";

let host: BridgeHost;
let log: ChangeLog;
/** Rows handed to the fold since the last `read()`. */
let folded: number;
let counted: StateLog;
let pending: (() => void)[];

/** Saves wait until the test lets them run. */
const policy: SnapshotPolicy = {
  after: 1,
  schedule: (save) => pending.push(save),
  pause: () => Promise.resolve(),
};

beforeEach(async () => {
  host = startBridge();
  log = await openLocalDatabase(host.invoke);
  folded = 0;
  pending = [];
  stamps = 0;
  counted = {
    ...log,
    readAfter: (from, onPage) =>
      log.readAfter(from, (changes) => {
        folded += changes.length;
        onPage(changes);
      }),
  };
});
afterEach(() => host.close());

const read = () => {
  const rows = folded;
  folded = 0;
  return rows;
};

/** Stamps handed out in a test: each one once, as the log keeps only the first of a stamp. */
let stamps: number;

/**
 * Random changes with stamps of their own, older and newer than those already stored,
 * some values invalid, some kinds unknown, a few stamps malformed.
 */
function randomChanges(seed: number, count: number): Change[] {
  const random = seededRandom(seed);
  const changes: Change[] = [];
  while (changes.length < count) {
    const change = randomChange(random) as Change;
    if (typeof change !== "object" || change === null || Array.isArray(change)) continue;
    const n = stamps++;
    const hlc = random.chance(0.02)
      ? `bad-${n}`
      : formatHlc(1_700_000_000_000 + random.int(1000), n, random.pick(["a", "b"]));
    changes.push({ ...change, hlc });
  }
  return changes;
}

const raw = (hlc: string, json: string) =>
  host.invoke("db_run", {
    sql: "INSERT INTO changes (hlc, entity, id, field, value_json) VALUES (?, 'task', 'id1', 'title', ?)",
    params: [hlc, json],
  });

const sql = (statement: string) => host.invoke("db_run", { sql: statement, params: [] });

/** Runs the saves that are due, as the page would once it is idle. */
async function saveDue(): Promise<void> {
  for (const save of pending.splice(0)) save();
  await until(async () => (await log.snapshot()).length > 0 && pending.length === 0);
  // The save's own write runs through the log's queue: one more write after it has landed.
  await log.setMeta("settled", "yes");
}

async function until(test: () => Promise<boolean>): Promise<void> {
  while (!(await test())) await new Promise((resolve) => setTimeout(resolve, 5));
}

/** Opens as the app does, with a snapshot saved once it was loaded. */
async function openAndSave(): Promise<void> {
  new StateCache(counted, await loadState(counted), policy);
  await saveDue();
  read();
}

const rebuilt = async () => canonical(stateOf(await log.all()));

describe("state snapshot in the database", () => {
  it("opens from the snapshot and folds only the changes after it, with the same state, unreadable count and stamp", async () => {
    await log.append(randomChanges(1, 600));
    await raw("1700000000100-0000-a", "{not json");
    await openAndSave();
    expect((await log.snapshot()).length).toBeGreaterThan(1);

    const reopened = await loadState(counted);
    expect(read()).toBe(0);
    expect(canonical(reopened.materializer.state())).toEqual(await rebuilt());

    const before = (await log.all()).length;
    await log.append(randomChanges(2, 300));
    await raw("1800000000000-0000-z", "{not json either");
    const caughtUp = await loadState(counted);
    expect(read()).toBe((await log.all()).length - before);
    expect(canonical(caughtUp.materializer.state())).toEqual(await rebuilt());

    await sql("DELETE FROM state_snapshot");
    const whole = await loadState(counted);
    expect(read()).toBe((await log.all()).length);
    await log.all();
    expect(caughtUp.place.skipped).toBe(log.unreadable());
    expect(caughtUp.place).toEqual(whole.place);
  });

  const behind: [string, () => Promise<unknown>][] = [
    ["a change behind its position is deleted", () => sql("DELETE FROM changes WHERE rowid = 5")],
    [
      "a change behind its position is changed in place",
      () => sql(`UPDATE changes SET value_json = '"Other"' WHERE rowid = 5`),
    ],
    [
      "the change at its position is gone",
      () => sql("DELETE FROM changes WHERE rowid = (SELECT MAX(rowid) FROM changes)"),
    ],
    [
      "the log is rewritten",
      async () => {
        await sql("DELETE FROM changes");
        await log.append(randomChanges(3, 400));
      },
    ],
    [
      "a snapshot row is damaged",
      () => sql("UPDATE state_snapshot SET body = substr(body, 2) WHERE part = 1"),
    ],
    [
      "the snapshot is of another format",
      () =>
        sql(
          `UPDATE state_snapshot SET body = replace(body, '"format":${SNAPSHOT_FORMAT}', '"format":99') WHERE part = 0`,
        ),
    ],
    ["a snapshot row is missing", () => sql("DELETE FROM state_snapshot WHERE part = 1")],
  ];

  it.each(behind)(
    "folds the whole log when %s, and saves a snapshot that holds",
    async (_, change) => {
      await log.append(randomChanges(4, 400));
      await openAndSave();
      await change();

      const cache = new StateCache(counted, await loadState(counted), policy);
      expect(read()).toBe((await log.all()).length);
      expect(canonical(await cache.state())).toEqual(await rebuilt());

      await sql("DELETE FROM state_snapshot");
      await saveDue();
      const reopened = await loadState(counted);
      expect(read()).toBe(0);
      expect(canonical(reopened.materializer.state())).toEqual(await rebuilt());
    },
  );

  it("keeps the snapshot when sync prunes page contents it has folded", async () => {
    const content = (n: number) => ({
      entity: "page" as const,
      id: "p1",
      field: "content",
      value: `{"v":1,"blocks":[${n}]}`,
      hlc: formatHlc(1_700_000_000_000 + n, 0, "a"),
    });
    const title = {
      entity: "page",
      id: "p1",
      field: "title",
      value: "Notes",
      hlc: formatHlc(1_700_000_000_000, 0, "a"),
    } as const;
    await log.append([title, content(1), content(2), content(3)]);
    await log.markSynced([content(1).hlc, content(2).hlc]);
    await openAndSave();
    expect(await log.pruneSuperseded()).toBe(2);

    const reopened = await loadState(counted);
    expect(read()).toBe(0);
    expect(reopened.materializer.state().pages.get("p1")?.content).toBe(content(3).value);
  });

  it("catches up from its position after sync wrote to the log directly", async () => {
    await log.append(randomChanges(5, 500));
    const cache = new StateCache(counted, await loadState(counted), policy);
    read();
    const before = (await log.all()).length;
    await log.append(randomChanges(6, 50));
    expect(canonical(await cache.state())).toEqual(await rebuilt());
    expect(read()).toBe((await log.all()).length - before);
  });
});

describe("when the snapshot is saved", () => {
  it("saves once enough was folded beyond it, with nothing of a failed append", async () => {
    const memory = memoryChangeLog();
    const saves: (() => void)[] = [];
    const cache = new StateCache(memory, await loadState(memory), {
      after: 5,
      schedule: (save) => saves.push(save),
      pause: () => Promise.resolve(),
    });
    const changes = randomChanges(7, 8);
    await cache.append(changes.slice(0, 3));
    expect(saves).toHaveLength(0);
    const bad = { ...changes[3]!, hlc: "" };
    await expect(cache.append([changes[4]!, bad])).rejects.toThrow("Change is missing an hlc");
    // The store reloads after every action: the cache catches up from its position.
    await cache.state();
    await cache.append(changes.slice(5));
    expect(saves).toHaveLength(1);
    saves[0]!();
    await until(async () => (await memory.snapshot()).length > 0);

    const reopened = await loadState(memory);
    expect(canonical(reopened.materializer.state())).toEqual(
      canonical(stateOf(await memory.all())),
    );
    expect(canonical(await cache.state())).toEqual(canonical(stateOf(await memory.all())));
  });
});
