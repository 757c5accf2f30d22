import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import { DatabaseClient } from "./dbClient";
import { typedInvoker } from "./hostInvoker";

let host: BridgeHost;
let db: DatabaseClient;

beforeEach(() => {
  host = startBridge();
  db = new DatabaseClient(host.invoke);
});
afterEach(() => host.close());

const commands = () => host.calls.map((c) => c.cmd);

describe("DatabaseClient", () => {
  it("sends an empty parameter array when none is given and passes results through", async () => {
    await db.execAsync("CREATE TABLE t (a INTEGER, b TEXT)");
    await expect(db.runAsync("INSERT INTO t VALUES (1, 'x'), (2, 'y')")).resolves.toEqual({
      changes: 2,
    });
    expect(host.calls.at(-1)).toEqual({
      cmd: "db_run",
      args: { sql: "INSERT INTO t VALUES (1, 'x'), (2, 'y')", params: [] },
    });
    await expect(db.getAllAsync("SELECT a, b FROM t ORDER BY a")).resolves.toEqual([
      { a: 1, b: "x" },
      { a: 2, b: "y" },
    ]);
    await expect(db.getFirstAsync("SELECT b FROM t WHERE a = ?", [2])).resolves.toEqual({ b: "y" });
    await expect(db.getFirstAsync("SELECT b FROM t WHERE a = ?", [9])).resolves.toBeNull();
    await expect(db.execAsync("SELECT 1")).resolves.toBeUndefined();
  });

  it("turns the host's plain-text failures into errors with exactly that message", async () => {
    const error = await db.runAsync("SELECT * FROM missing").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe("SQL error: no such table: missing");
  });

  it("rolls back when the work fails and raises the work's error", async () => {
    await db.execAsync("CREATE TABLE t (a INTEGER)");
    const work = db.withTransactionAsync(async () => {
      await db.runAsync("INSERT INTO t VALUES (1)");
      throw new Error("work failed");
    });
    await expect(work).rejects.toThrow("work failed");
    expect(commands().slice(-3)).toEqual(["db_begin", "db_run", "db_rollback"]);
    await expect(db.getAllAsync("SELECT a FROM t")).resolves.toEqual([]);
  });

  it("rolls back when the commit fails and raises the commit's error", async () => {
    await db.execAsync(
      "PRAGMA foreign_keys = ON; CREATE TABLE p (id INTEGER PRIMARY KEY);" +
        "CREATE TABLE c (pid INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED);",
    );
    const work = db.withTransactionAsync(() => db.runAsync("INSERT INTO c VALUES (7)"));
    await expect(work).rejects.toThrow("SQL error: FOREIGN KEY constraint failed");
    expect(commands().slice(-3)).toEqual(["db_run", "db_commit", "db_rollback"]);
    await expect(db.getAllAsync("SELECT pid FROM c")).resolves.toEqual([]);
  });

  it("never lets two transactions of one client overlap", async () => {
    await db.execAsync("CREATE TABLE t (a INTEGER)");
    const order: string[] = [];
    const one = db.withTransactionAsync(async () => {
      order.push("one");
      await db.runAsync("INSERT INTO t VALUES (1)");
      await new Promise((r) => setTimeout(r, 10));
      order.push("one done");
    });
    const two = db.withTransactionAsync(async () => {
      order.push("two");
      await db.runAsync("INSERT INTO t VALUES (2)");
    });
    await Promise.all([one, two]);
    expect(order).toEqual(["one", "one done", "two"]);
    expect(commands().filter((c) => c !== "db_exec")).toEqual([
      "db_begin",
      "db_run",
      "db_commit",
      "db_begin",
      "db_run",
      "db_commit",
    ]);
  });

  it("neither works nor rolls back when begin fails", async () => {
    const sent: string[] = [];
    const failing = new DatabaseClient(
      typedInvoker(async (cmd) => {
        sent.push(cmd);
        throw "SQL error: cannot begin";
      }),
    );
    let worked = false;
    const work = failing.withTransactionAsync(async () => {
      worked = true;
    });
    await expect(work).rejects.toThrow("SQL error: cannot begin");
    expect(sent).toEqual(["db_begin"]);
    expect(worked).toBe(false);
  });
});
