import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { Change } from "./change";
import { openChangeLog, READ_PAGE, type ChangeLog } from "./changeLog";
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

  it("stores every value as the JSON text JSON.stringify writes, through both appends", async () => {
    const controls = Array.from({ length: 32 }, (_, code) => String.fromCharCode(code)).join("");
    const texts = [
      "",
      controls,
      'quotes " and \\ backslashes \\" \x7f',
      "\u2028\u2029 naïve 😀 \uffff",
      "lone \ud800 high",
      "lone \udc00 low",
      "reversed \udc00\ud800 pair",
      JSON.stringify({ v: 1, blocks: [{ type: "paragraph", content: 'a "b" \\n' }] }),
    ];
    // Short text and long text (page content) go to the host in different forms.
    const values: Change["value"][] = [
      ...texts,
      ...texts.map((text) => text.repeat(2000 / Math.max(text.length, 1)).padEnd(1024, "·")),
      7,
      { nested: ['"', "\n"] },
    ];
    const batch = values.map((v, i) => change(stamp(10 + i), v, { field: `f${i}` }));
    await log.append(batch.slice(0, 9));
    const staged = log.stageAppend();
    await staged.add(batch.slice(9));
    await staged.commit();
    const stored = await db.getAllAsync<{ value_json: string }>(
      "SELECT value_json FROM changes ORDER BY hlc",
    );
    expect(stored.map((row) => row.value_json)).toEqual(values.map((v) => JSON.stringify(v)));
    expect(await log.all()).toEqual(batch);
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

  it("sets several meta keys in one host transaction, and none from an empty list", async () => {
    let transactions = 0;
    const counted = new DatabaseClient((command, ...args) => {
      if (command === "db_transaction") transactions += 1;
      return host.invoke(command, ...args);
    });
    const opened = await openChangeLog(counted);
    await opened.setMetas([]);
    await opened.setMetas([
      ["nodeId", "n1"],
      ["nodeHome", "h1"],
    ]);
    expect(transactions).toBe(1);
    expect([await opened.getMeta("nodeId"), await opened.getMeta("nodeHome")]).toEqual([
      "n1",
      "h1",
    ]);
  });

  it("holds a read's position only while the count of rewrites it was given is the log's", async () => {
    await log.append([change(stamp(1), "a"), change(stamp(2), "b", { id: "t2" })]);
    const before = await log.rewrites();
    // A row changed in place after the count was read, before the rows are.
    await db.runAsync("UPDATE changes SET value_json = ? WHERE hlc = ?", ['"c"', stamp(1)]);
    const ignore = () => undefined;
    const stale = await log.readAfter(null, ignore, before);
    const given = await log.readAfter(null, ignore, await log.rewrites());
    const own = await log.readAfter(null, ignore);
    expect(await log.rewrites()).toBe(before + 1);
    expect(await log.holds(stale.position!)).toBe(false);
    expect(await log.holds(given.position!)).toBe(true);
    expect(await log.holds(own.position!)).toBe(true);
  });

  describe("writes are one host transaction", () => {
    /** Reads the unsynced rows again and again until the write settles; returns every count seen. */
    const readWhile = async (write: Promise<unknown>) => {
      let settled = false;
      const done = write.then(
        () => (settled = true),
        () => (settled = true),
      );
      const seen = new Set<number>();
      while (!settled) seen.add((await log.unsynced()).length);
      await done;
      return seen;
    };
    const many = (from: number) =>
      Array.from({ length: 1200 }, (_, i) => change(stamp(from + i), i));

    it("lets no read see an append's rows before its commit", async () => {
      const seen = await readWhile(log.append(many(1000)));
      expect([...seen].every((n) => n === 0 || n === 1200)).toBe(true);
      await expect(log.unsynced()).resolves.toHaveLength(1200);
      expect(host.calls.filter((c) => c.cmd === "db_begin")).toEqual([]);
    });

    it("leaves nothing for sync to push when a statement of an append fails", async () => {
      await db.execAsync(
        "CREATE TRIGGER refuse BEFORE INSERT ON changes WHEN NEW.value_json = '1100' " +
          "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;",
      );
      const append = log.append(many(1000));
      const seen = await readWhile(append);
      await expect(append).rejects.toThrow("SQL error: disk says no");
      expect([...seen]).toEqual([0]);
      await expect(log.unsynced()).resolves.toEqual([]);
      expect(log.version()).toBe(1);
    });

    it("marks synced, sets the cursor and meta, and resets, each all or nothing", async () => {
      await log.append(many(1000));
      const marking = log.markSynced(many(1000).map((c) => c.hlc));
      const seen = await readWhile(marking);
      expect([...seen].every((n) => n === 0 || n === 1200)).toBe(true);
      await log.setCursor(5);
      await log.setMeta("serverUrl", "http://127.0.0.1:1");
      const resetting = log.resetSync();
      expect([...(await readWhile(resetting))].every((n) => n === 0 || n === 1200)).toBe(true);
      await expect(log.cursor()).resolves.toBeNull();
      await expect(log.getMeta("serverUrl")).resolves.toBe("http://127.0.0.1:1");
      const writes = host.calls.filter((c) => c.cmd !== "db_all" && c.cmd !== "db_first");
      expect(new Set(writes.map((c) => c.cmd))).toEqual(new Set(["db_exec", "db_transaction"]));
    });
  });

  it("reads a log longer than one answer whole and in order, counting unreadable rows on every page", async () => {
    const rows = READ_PAGE + 10;
    await db.execAsync(
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${rows})` +
        " INSERT INTO changes (hlc, entity, id, field, value_json, synced)" +
        " SELECT printf('%013d-0000-node-a', i), 'task', 't' || i, 'title', i, i % 2 FROM n;" +
        // the last row of the first answer and one of the second cannot be read
        `UPDATE changes SET entity = 'widget' WHERE rowid IN (${READ_PAGE}, ${READ_PAGE + 5});`,
    );
    const readable = Array.from({ length: rows }, (_, i) => i + 1).filter(
      (i) => i !== READ_PAGE && i !== READ_PAGE + 5,
    );
    expect((await log.all()).map((c) => c.value)).toEqual(readable);
    expect(log.unreadable()).toBe(2);
    expect((await log.unsynced()).map((c) => c.value)).toEqual(readable.filter((i) => i % 2 === 0));
  });

  describe("damaged rows", () => {
    const insertRaw = (hlc: string, entity: string, value: string) =>
      db.runAsync(
        "INSERT INTO changes (hlc, entity, id, field, value_json) VALUES (?, ?, ?, ?, ?)",
        [hlc, entity, "t1", "title", value],
      );
    const damaged: [string, string, string, string][] = [
      ["bad JSON", stamp(2), "task", "{not json"],
      ["an unknown kind", stamp(3), "widget", '"x"'],
      ["a bad stamp", "12-0000-node-a", "task", '"x"'],
    ];

    it.each(damaged)(
      "skips a row with %s, counts it and leaves it stored",
      async (_, hlc, entity, value) => {
        const good = change(stamp(1), "readable");
        await log.append([good]);
        await insertRaw(hlc, entity, value);
        await expect(log.all()).resolves.toEqual([good]);
        expect(log.unreadable()).toBe(1);
        await expect(log.unsynced()).resolves.toEqual([good]);
        await expect(
          db.getFirstAsync("SELECT entity, value_json FROM changes WHERE hlc = ?", [hlc]),
        ).resolves.toEqual({ entity, value_json: value });
      },
    );

    it("counts every unreadable row of the latest full read", async () => {
      expect(log.unreadable()).toBe(0);
      for (const [, hlc, entity, value] of damaged) await insertRaw(hlc, entity, value);
      await db.runAsync("INSERT INTO changes (hlc, value_json) VALUES (?, ?)", [stamp(9), "1"]);
      await expect(log.all()).resolves.toEqual([]);
      expect(log.unreadable()).toBe(4);
    });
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
