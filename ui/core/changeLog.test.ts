import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { Change } from "./change";
import { openChangeLog, type ChangeLog } from "./changeLog";
import { DatabaseClient } from "./dbClient";

let host: BridgeHost;
let db: DatabaseClient;
let log: ChangeLog;

beforeEach(async () => {
  host = startBridge();
  db = new DatabaseClient(host.invoke);
  log = await openChangeLog(db);
});
afterEach(() => host.close());

const stamp = (ms: number, counter = 0, node = "node-a") =>
  `${String(ms).padStart(13, "0")}-${String(counter).padStart(4, "0")}-${node}`;

const change = (hlc: string, value: Change["value"], over: Partial<Change> = {}): Change => ({
  entity: "task",
  id: "t1",
  field: "title",
  value,
  hlc,
  ...over,
});

const content = (hlc: string, id: string, value: string): Change =>
  change(hlc, value, { entity: "page", id, field: "content" });

const syncedFlags = async () =>
  Object.fromEntries(
    (await db.getAllAsync<{ hlc: string; synced: number }>("SELECT hlc, synced FROM changes")).map(
      (r) => [r.hlc, r.synced],
    ),
  );

describe("change log", () => {
  it("creates its tables and index, and opening again keeps the data", async () => {
    await log.append([change(stamp(1), "a")]);
    const again = await openChangeLog(db);
    await expect(again.all()).resolves.toHaveLength(1);
    const names = await db.getAllAsync("SELECT name FROM sqlite_master ORDER BY name");
    expect(names.map((r) => r.name)).toEqual(
      expect.arrayContaining(["changes", "changes_page_content", "meta"]),
    );
  });

  it("reads changes back in insertion order with fields in wire order and values intact", async () => {
    const values: Change["value"][] = [
      "naïve “quotes” \u2028 😀",
      42,
      1.5,
      null,
      true,
      { date: "2025-01-15", time: null, recurrence: null },
      ["a", 1],
    ];
    const batch = values.map((v, i) => change(stamp(100 - i), v, { field: `f${i}` }));
    await log.append(batch);
    const read = await log.all();
    expect(read).toEqual(batch);
    expect(Object.keys(read[0]!)).toEqual(["entity", "id", "field", "value", "hlc"]);
    const stored = await db.getFirstAsync("SELECT value_json FROM changes WHERE field = 'f5'");
    expect(stored).toEqual({ value_json: '{"date":"2025-01-15","time":null,"recurrence":null}' });
  });

  it("stores a missing value as null", async () => {
    const { value: _value, ...withoutValue } = change(stamp(1), "x");
    await log.append([withoutValue as Change]);
    await expect(db.getFirstAsync("SELECT value_json FROM changes")).resolves.toEqual({
      value_json: "null",
    });
    expect((await log.all())[0]!.value).toBeNull();
  });

  it("skips a stamp it already holds, keeping the stored row and its synced flag", async () => {
    await log.append([change(stamp(1), "first")]);
    await log.markSynced([stamp(1)]);
    await log.append([change(stamp(1), "second"), change(stamp(2), "new")]);
    expect((await log.all()).map((c) => c.value)).toEqual(["first", "new"]);
    expect(await syncedFlags()).toEqual({ [stamp(1)]: 1, [stamp(2)]: 0 });
  });

  it("stores nothing of a batch with a missing stamp and still counts the append", async () => {
    expect(log.version()).toBe(0);
    await log.append([]);
    expect(log.version()).toBe(1);
    for (const bad of ["", undefined, 7]) {
      const batch = [change(stamp(1), "a"), change(stamp(2), "b"), change(bad as string, "c")];
      await expect(log.append(batch)).rejects.toThrow("Change is missing an hlc");
    }
    expect(log.version()).toBe(4);
    await expect(log.all()).resolves.toEqual([]);
  });

  it("appends large batches whole and in order", async () => {
    const batch = Array.from({ length: 1234 }, (_, i) => change(stamp(5000 - i), i));
    await log.append(batch);
    expect((await log.all()).map((c) => c.value)).toEqual(batch.map((c) => c.value));
    // a failure late in a large batch rolls back the earlier chunks too
    const failing = [
      ...Array.from({ length: 1100 }, (_, i) => change(stamp(9000 + i), i)),
      change("", 0),
    ];
    await expect(log.append(failing)).rejects.toThrow("Change is missing an hlc");
    await expect(log.all()).resolves.toHaveLength(1234);
  });

  it("runs writes in call order even when they are not awaited one by one", async () => {
    const writes = [
      log.append([change(stamp(1), "a")]),
      log.markSynced([stamp(1), "unknown"]),
      log.append([change(stamp(2), "b")]),
      log.setCursor(7),
    ];
    await Promise.all(writes);
    expect(await syncedFlags()).toEqual({ [stamp(1)]: 1, [stamp(2)]: 0 });
    expect((await log.unsynced()).map((c) => c.hlc)).toEqual([stamp(2)]);
    await expect(log.cursor()).resolves.toBe(7);
  });

  it("keeps going after a failed write", async () => {
    const bad = log.append([change("", "x")]);
    const good = log.append([change(stamp(1), "y")]);
    await expect(bad).rejects.toThrow("Change is missing an hlc");
    await good;
    await expect(log.all()).resolves.toHaveLength(1);
  });

  it("keeps the cursor, meta values and resets sync", async () => {
    await expect(log.cursor()).resolves.toBeNull();
    await log.setCursor(42);
    await expect(log.cursor()).resolves.toBe(42);
    await expect(log.getMeta("nodeId")).resolves.toBeNull();
    await log.setMeta("nodeId", "abc");
    await log.setMeta("nodeId", "def");
    await expect(log.getMeta("nodeId")).resolves.toBe("def");

    await log.append([change(stamp(1), "a"), change(stamp(2), "b")]);
    await log.markSynced([stamp(1), stamp(2)]);
    await log.resetSync();
    await expect(log.cursor()).resolves.toBeNull();
    expect((await log.unsynced()).map((c) => c.hlc)).toEqual([stamp(1), stamp(2)]);
    await expect(log.getMeta("nodeId")).resolves.toBe("def");
  });

  describe("pruneSuperseded", () => {
    const doc = (n: number) => JSON.stringify("x".repeat(n));

    it("deletes synced content that newer valid content of the same page replaces", async () => {
      const a = content(stamp(1), "p1", "A");
      const b = content(stamp(2), "p1", "B");
      const c = content(stamp(3), "p1", "C");
      const otherPage = content(stamp(1, 1), "p2", "old");
      const otherPageNewer = content(stamp(4), "p2", "new");
      const title = change(stamp(1, 2), "T", { entity: "page", id: "p1", field: "title" });
      const titleNewer = change(stamp(5), "T2", { entity: "page", id: "p1", field: "title" });
      await log.append([a, b, c, otherPage, title, titleNewer, otherPageNewer]);
      await log.markSynced([a.hlc, b.hlc, title.hlc]);

      await expect(log.pruneSuperseded()).resolves.toBe(2);
      expect((await log.all()).map((x) => x.hlc)).toEqual([
        c.hlc,
        otherPage.hlc,
        title.hlc,
        titleNewer.hlc,
        otherPageNewer.hlc,
      ]);
      await expect(log.pruneSuperseded()).resolves.toBe(0);
    });

    it("keeps older content when the newer row is too large or malformed", async () => {
      const a = content(stamp(1), "p1", "A");
      const b = content(stamp(2), "p1", "B");
      await log.append([a, b]);
      await log.markSynced([a.hlc, b.hlc]);
      // 1,000,001 characters between the quotes: 1,000,003 bytes of JSON
      await log.append([content(stamp(3), "p1", JSON.parse(doc(1_000_001)) as string)]);
      await log.append([content("not-a-stamp-but-later", "p1", "D")]);
      await log.append([
        change(stamp(4), { v: 1 }, { entity: "page", id: "p1", field: "content" }),
      ]);
      await expect(log.pruneSuperseded()).resolves.toBe(1);
      expect((await log.all()).map((x) => x.hlc)).not.toContain(a.hlc);
      expect((await log.all()).map((x) => x.hlc)).toContain(b.hlc);
    });

    it("accepts a newer row of exactly 1,000,000 bytes of content", async () => {
      const a = content(stamp(1), "p1", "A");
      await log.append([a, content(stamp(2), "p1", "é".repeat(500_000))]);
      await log.markSynced([a.hlc]);
      await expect(log.pruneSuperseded()).resolves.toBe(1);
    });
  });
});
