// Opening a database that is not as this app left it: damaged rows, a clock at the
// end of its range, a copy opened in another folder. Through the real host code.
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { ChangeLog } from "../core/changeLog";
import { CLOCK_EXHAUSTED_MESSAGE } from "../core/hlc";
import { openLocalDatabase } from "../core/localDatabase";
import { loadState } from "../domain/stateCache";
import { encodeSnapshot } from "../domain/stateSnapshot";
import { recordingSync, until } from "./storeFakes";
import { TodoStore } from "./todoStore";
import { readOrCreateNodeId } from "./openDatabase";

const hosts: BridgeHost[] = [];
const stops: (() => void)[] = [];
const dirs: string[] = [];

afterEach(async () => {
  for (const stop of stops.splice(0)) stop();
  for (const host of hosts.splice(0)) await host.close();
  for (const dir of dirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

function bridge(dbPath?: string): BridgeHost {
  const host = startBridge(dbPath);
  hosts.push(host);
  return host;
}

async function openStore(host: BridgeHost): Promise<TodoStore> {
  const store = new TodoStore({
    openLog: () => openLocalDatabase(host.invoke),
    createSyncRunner: recordingSync().factory,
  });
  stops.push(store.mount());
  await until(() => store.getSnapshot().ready || store.getSnapshot().message !== null);
  return store;
}

const raw = (host: BridgeHost, hlc: string, entity: string, field: string, json: string) =>
  host.invoke("db_run", {
    sql: "INSERT INTO changes (hlc, entity, id, field, value_json) VALUES (?, ?, 't1', ?, ?)",
    params: [hlc, entity, field, json],
  });

describe("opening a database with damaged rows", () => {
  it("opens with everything readable, says once how many could not be read, and keeps them", async () => {
    const host = bridge();
    const log = await openLocalDatabase(host.invoke);
    await log.append([
      { entity: "task", id: "t1", field: "title", value: "Readable", hlc: "1700000000000-0000-a" },
    ]);
    const damaged = [
      ["1700000000001-0000-a", "task", "title", "{not json"],
      ["1700000000002-0000-a", "widget", "title", '"x"'],
      ["17-0000-a", "task", "title", '"x"'],
    ] as const;
    for (const [hlc, entity, field, json] of damaged) await raw(host, hlc, entity, field, json);

    const store = await openStore(host);
    expect(store.getSnapshot().ready).toBe(true);
    expect([...store.getSnapshot().state.tasks.values()].map((t) => t.title)).toEqual(["Readable"]);
    await until(() => store.getSnapshot().message !== null);
    expect(store.getSnapshot().message).toBe(
      "3 stored changes could not be read. They are left as they are; everything else is shown.",
    );

    // Still editable, and the damaged rows are untouched.
    expect(await store.actions.quickAdd("another")).toBe(true);
    const rows = (await host.invoke("db_all", {
      sql: "SELECT hlc, entity, value_json FROM changes WHERE hlc IN (?, ?, ?) ORDER BY rowid",
      params: damaged.map(([hlc]) => hlc),
    })) as unknown[];
    expect(rows).toEqual(
      damaged.map(([hlc, entity, , value_json]) => ({ hlc, entity, value_json })),
    );
  });
});

describe("a clock at the end of its range", () => {
  it("refuses an edit with a message instead of writing a stamp nobody reads", async () => {
    const host = bridge();
    const log = await openLocalDatabase(host.invoke);
    await log.append([
      { entity: "task", id: "t1", field: "title", value: "Far", hlc: "9999999999999-9999-remote" },
    ]);
    const store = await openStore(host);
    const before = (await log.all()).length;
    expect(await store.actions.quickAdd("lost?")).toBe(false);
    expect(store.getSnapshot().message).toBe(CLOCK_EXHAUSTED_MESSAGE);
    expect(await log.all()).toHaveLength(before);
  });
});

describe("opening from a saved state snapshot", () => {
  it("shows its state, says how many rows could not be read and seeds the clock, reading nothing after it", async () => {
    const host = bridge();
    const log = await openLocalDatabase(host.invoke);
    await log.append([
      { entity: "task", id: "t1", field: "title", value: "Readable", hlc: "1700000000000-0000-a" },
      { entity: "task", id: "t2", field: "title", value: "Far", hlc: "9999999999999-9999-remote" },
    ]);
    await raw(host, "1700000000001-0000-a", "task", "title", "{not json");
    await raw(host, "1700000000002-0000-a", "widget", "title", '"x"');
    const loaded = await loadState(log);
    await log.saveSnapshot(await encodeSnapshot(loaded.materializer, loaded.place, async () => {}));

    let folded = 0;
    const store = new TodoStore({
      openLog: async () => {
        const opened = await openLocalDatabase(host.invoke);
        return {
          ...opened,
          readAfter: (from, onPage) =>
            opened.readAfter(from, (changes) => {
              folded += changes.length;
              onPage(changes);
            }),
        };
      },
      createSyncRunner: recordingSync().factory,
    });
    stops.push(store.mount());
    await until(() => store.getSnapshot().ready);
    expect(folded).toBe(0);
    const titles = [...store.getSnapshot().state.tasks.values()].map((t) => t.title).sort();
    expect(titles).toEqual(["Far", "Readable"]);
    await until(() => store.getSnapshot().message !== null);
    expect(store.getSnapshot().message).toBe(
      "2 stored changes could not be read. They are left as they are; everything else is shown.",
    );
    expect(await store.actions.quickAdd("lost?")).toBe(false);
    expect(store.getSnapshot().message).toBe(CLOCK_EXHAUSTED_MESSAGE);
  });
});

describe("the node id", () => {
  const nodeIdOf = (log: ChangeLog) => readOrCreateNodeId(log, () => crypto.randomUUID());

  it("stays with its database where it was made, and a copy elsewhere mints its own", async () => {
    const dir = mkdtempSync(join(tmpdir(), "tallyfern-copy-"));
    dirs.push(dir);
    const first = bridge(join(dir, "tallyfern.db"));
    const made = await nodeIdOf(await openLocalDatabase(first.invoke));
    expect(await nodeIdOf(await openLocalDatabase(first.invoke))).toBe(made);
    // Closed, so the copy is the whole database.
    await first.close();
    hosts.splice(hosts.indexOf(first), 1);

    const copyDir = mkdtempSync(join(tmpdir(), "tallyfern-copy-"));
    dirs.push(copyDir);
    copyFileSync(first.dbPath, join(copyDir, "tallyfern.db"));
    const copy = bridge(join(copyDir, "tallyfern.db"));
    const copyLog = await openLocalDatabase(copy.invoke);
    const minted = await nodeIdOf(copyLog);
    expect(minted).not.toBe(made);
    expect(await nodeIdOf(copyLog)).toBe(minted);

    const again = bridge(first.dbPath);
    expect(await nodeIdOf(await openLocalDatabase(again.invoke))).toBe(made);
  });

  it("keeps a node id made before installations were told apart", async () => {
    const host = bridge();
    const log = await openLocalDatabase(host.invoke);
    await log.setMeta("nodeId", "old-node");
    expect(await nodeIdOf(log)).toBe("old-node");
    expect(await log.getMeta("nodeHome")).toMatch(/^[0-9a-f]{64}$/);
  });
});
