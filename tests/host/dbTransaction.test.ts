// db_transaction through the real bridge: one message, all or nothing, and no
// other command sees its rows before it commits.

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../support/bridgeHost";

let host: BridgeHost;

beforeEach(async () => {
  host = startBridge();
  await host.invoke("db_exec", { sql: "CREATE TABLE t (id INTEGER PRIMARY KEY, synced INTEGER)" });
});
afterEach(() => host.close());

const count = async () =>
  (
    (await host.invoke("db_first", { sql: "SELECT count(*) AS n FROM t", params: [] })) as {
      n: number;
    }
  ).n;

const inserts = (ids: number[]) =>
  ids.map((id) => ({ sql: "INSERT INTO t VALUES (?, 0)", params: [id] }));

describe("db_transaction", () => {
  it("answers each statement's change count", async () => {
    await expect(
      host.invoke("db_transaction", {
        statements: [
          ...inserts([1, 2]),
          { sql: "UPDATE t SET synced = 1" },
          { sql: "DELETE FROM t WHERE id > ?", params: [5] },
        ],
      }),
    ).resolves.toEqual([{ changes: 1 }, { changes: 1 }, { changes: 2 }, { changes: 0 }]);
    await expect(count()).resolves.toBe(2);
  });

  it("is never seen half done by reads sent while it runs", async () => {
    const ids = Array.from({ length: 2000 }, (_, i) => i + 1);
    const reads: Promise<number>[] = [];
    const write = host.invoke("db_transaction", { statements: inserts(ids) });
    for (let i = 0; i < 50; i++) reads.push(count());
    await write;
    for (const seen of await Promise.all(reads)) expect([0, ids.length]).toContain(seen);
  });

  it("leaves nothing behind when a statement fails, and says which error", async () => {
    const failing = host.invoke("db_transaction", {
      statements: [...inserts([1, 2, 3]), ...inserts([2])],
    });
    const during = count();
    await expect(failing).rejects.toBe("SQL error: UNIQUE constraint failed: t.id");
    await expect(during).resolves.toBe(0);
    await expect(
      host.invoke("db_first", { sql: "SELECT count(*) AS n FROM t WHERE synced = 0", params: [] }),
    ).resolves.toEqual({ n: 0 });
    // The connection is free again for the next write.
    await expect(host.invoke("db_transaction", { statements: inserts([4]) })).resolves.toEqual([
      { changes: 1 },
    ]);
  });
});
