// Devices keep every change through what goes wrong around them: a clock ahead of the
// server's, a server restored from a backup, a database copied to a second computer.
// Real stores over bridged databases, the real server on loopback.
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import {
  deviceShelf,
  settle,
  snapshot,
  stamps,
  state,
  titles,
  type Device,
} from "../../tests/support/syncDevices";
import { startSyncServer, type SyncServer } from "../../tests/support/syncServer";
import { startBridge } from "../../tests/support/bridgeHost";
import type { Change } from "../core/change";
import { CLOCK_EXHAUSTED_MESSAGE, formatHlc } from "../core/hlc";
import { openLocalDatabase } from "../core/localDatabase";

const DAY = 86_400_000;
const shelf = deviceShelf();
const servers: SyncServer[] = [];
const dirs: string[] = [];

afterEach(async () => {
  await shelf.closeAll();
  for (const s of servers.splice(0)) await s.close();
  for (const dir of dirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

async function server(args: string[] = []): Promise<SyncServer> {
  const started = await startSyncServer(args);
  servers.push(started);
  return started;
}

function folder(): string {
  const dir = mkdtempSync(join(tmpdir(), "tallyfern-device-"));
  dirs.push(dir);
  return dir;
}

describe("a clock ahead of the server's", () => {
  it("keeps those changes on the device, offers them again, and sends them once the server takes them", async () => {
    const syncServer = await server();
    const fast = await shelf.device(syncServer, { now: () => new Date(Date.now() + 3 * DAY) });
    const right = await shelf.device(syncServer);
    expect(await fast.store.actions.quickAdd("from a fast clock")).toBe(true);
    expect(await right.store.actions.quickAdd("from a right clock")).toBe(true);
    const made = (await fast.log.unsynced()).map((c) => c.hlc);
    await right.store.actions.sync(true);

    await fast.store.actions.sync(true);
    const ahead =
      /^This computer's clock is ahead of the server's by about 3 days; \d+ changes will sync once it is right\.$/;
    expect(snapshot(fast).message).toMatch(ahead);
    expect((await fast.log.unsynced()).map((c) => c.hlc)).toEqual(made);
    expect(await fast.log.getMeta("rejectedHlcs")).toBeNull();
    // What the other device made still arrived.
    expect(titles(fast)).toEqual(["from a fast clock", "from a right clock"]);

    await right.store.actions.sync(true);
    expect(titles(right)).toEqual(["from a right clock"]);

    // Offered again on the next run, and held back again.
    await fast.store.actions.sync(true);
    expect(snapshot(fast).message).toMatch(ahead);

    // The server's clock catches up with the stamps: they go through.
    await syncServer.restart(["--clock-margin", String((4 * DAY) / 1000)]);
    await settle([fast, right]);
    expect(snapshot(fast).message).toBeNull();
    await expect(fast.log.unsynced()).resolves.toEqual([]);
    expect(titles(right)).toEqual(["from a fast clock", "from a right clock"]);
    expect(state(right)).toEqual(state(fast));
  });
});

describe("a stamp at the end of the clock's range", () => {
  it("stops edits on the device that holds it, with a message, and never reaches another", async () => {
    const syncServer = await server();
    // As an older server could have relayed it.
    const dbPath = join(folder(), "tallyfern.db");
    const seeding = startBridge(dbPath);
    const log = await openLocalDatabase(seeding.invoke);
    const far = "9999999999999-9999-remote";
    await log.append([{ entity: "task", id: "far", field: "title", value: "far", hlc: far }]);
    await seeding.close();

    const stuck = await shelf.device(syncServer, { dbPath });
    const other = await shelf.device(syncServer);
    const stored = (await stuck.log.all()).length;
    expect(await stuck.store.actions.quickAdd("never stamped")).toBe(false);
    expect(snapshot(stuck).message).toBe(CLOCK_EXHAUSTED_MESSAGE);
    expect(await stuck.log.all()).toHaveLength(stored);

    await stuck.store.actions.sync(true);
    expect(snapshot(stuck).message).toMatch(
      /^This computer's clock is ahead of the server's by about \d+ years; 1 change will sync once it is right\.$/,
    );
    expect((await stuck.log.unsynced()).map((c) => c.hlc)).toEqual([far]);

    await other.store.actions.sync(true);
    expect(titles(other)).toEqual([]);
    expect(await other.store.actions.quickAdd("still stamped")).toBe(true);
    await other.store.actions.sync(true);
    expect(snapshot(other).message).toBeNull();
    expect(titles(other)).toEqual(["still stamped"]);
  });
});

describe("a server restored from a backup", () => {
  /** `count` task titles stamped by `node`, appended as edits of that device. */
  async function edits(d: Device, node: string, count: number): Promise<string[]> {
    const at = Date.now();
    const made: Change[] = Array.from({ length: count }, (_, i) => ({
      entity: "task",
      id: `${node}-${i}`,
      field: "title",
      value: `${node} ${i}`,
      hlc: formatHlc(at, i, node),
    }));
    await d.log.append(made);
    return made.map((c) => c.hlc);
  }

  it("leaves no device missing what the restored server receives", async () => {
    const syncServer = await server();
    const [a, b, c] = [
      await shelf.device(syncServer),
      await shelf.device(syncServer),
      await shelf.device(syncServer),
    ];
    const first = await edits(a, "a1", 10);
    await a.store.actions.sync(true);
    const backup = syncServer.backup();
    const second = await edits(a, "a2", 10);
    await a.store.actions.sync(true);
    await b.store.actions.sync(true);
    const seen = await stamps(b);
    for (const stamp of [...first, ...second]) expect(seen).toContain(stamp);

    await syncServer.restore(backup);
    const third = await edits(c, "c", 15);
    await c.store.actions.sync(true);
    // B's cursor lies inside the restored stream, which now holds other changes there.
    await b.store.actions.sync(true);
    const after = await stamps(b);
    for (const stamp of third) expect(after).toContain(stamp);
    expect(snapshot(b).message).toBeNull();

    // A full resync on the device that pushed after the backup gives the server all of it.
    await a.store.actions.fullResync();
    await settle([a, b, c]);
    const everything = await stamps(a);
    for (const stamp of [...first, ...second, ...third]) expect(everything).toContain(stamp);
    expect(await stamps(b)).toEqual(everything);
    expect(await stamps(c)).toEqual(everything);
    expect(state(c)).toEqual(state(a));
  });
});

describe("a database copied to a second computer", () => {
  it("gets its own node id, so edits made on both copies converge", async () => {
    const syncServer = await server();
    const home = folder();
    const original = join(home, "tallyfern.db");
    const before = await shelf.device(syncServer, { dbPath: original });
    expect(await before.store.actions.quickAdd("shared task")).toBe(true);
    await before.store.actions.sync(true);
    await before.close();

    const copied = join(folder(), "tallyfern.db");
    copyFileSync(original, copied);
    // Both clocks read the same instant, so only the node id tells their stamps apart.
    const instant = new Date(Date.now() + 60_000);
    const now = () => instant;
    const one = await shelf.device(syncServer, { dbPath: original, now });
    const other = await shelf.device(syncServer, { dbPath: copied, now });
    const [task] = [...state(one).tasks.values()];
    await one.store.actions.edit(task!.id, { title: "edited on the first" });
    await other.store.actions.edit(task!.id, { title: "edited on the second" });
    expect(titles(one)).toEqual(["edited on the first"]);
    expect(titles(other)).toEqual(["edited on the second"]);

    await settle([one, other]);
    expect(state(other)).toEqual(state(one));
    expect(await stamps(other)).toEqual(await stamps(one));
    expect(["edited on the first", "edited on the second"]).toContain(titles(one)[0]);
  });
});
