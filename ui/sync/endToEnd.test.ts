// Devices converge through the real sync server on loopback: each device is the
// real store over its own bridged database, syncing through the host's HTTP client.
import { afterEach, describe, expect, it } from "vitest";
import {
  deviceShelf,
  settle,
  snapshot as view,
  stamps,
  state,
  titles,
} from "../../tests/support/syncDevices";
import { startSyncServer, type SyncServer } from "../../tests/support/syncServer";
import { seededRandom } from "../domain/testing/random";

const shelf = deviceShelf();
const servers: SyncServer[] = [];

afterEach(async () => {
  await shelf.closeAll();
  for (const s of servers.splice(0)) await s.close();
});

async function server(args: string[] = []): Promise<SyncServer> {
  const started = await startSyncServer(args);
  servers.push(started);
  return started;
}

const device = (syncServer: SyncServer) => shelf.device(syncServer);

describe("sync through the real server", () => {
  it("brings two devices to the same state, edit after edit", async () => {
    const syncServer = await server();
    const [a, b] = [await device(syncServer), await device(syncServer)];

    expect(await a.store.actions.addProject("Home")).toBe(true);
    expect(await a.store.actions.quickAdd("buy milk tomorrow 5pm #Home p1")).toBe(true);
    expect(await a.store.actions.quickAdd("call mom")).toBe(true);
    await a.store.actions.sync(true);
    await b.store.actions.sync(true);
    expect(titles(b)).toEqual(["buy milk", "call mom"]);
    expect(view(b).message).toBeNull();

    const milk = [...state(b).tasks.values()].find((t) => t.title === "buy milk")!;
    await b.store.actions.complete(milk.id);
    await a.store.actions.edit(milk.id, { title: "buy oat milk" });
    await settle([a, b]);

    expect(state(a)).toEqual(state(b));
    const merged = state(a).tasks.get(milk.id)!;
    expect(merged.title).toBe("buy oat milk");
    expect(merged.completedAt).not.toBeNull();
    expect(merged.priority).toBe(1);
    expect(await stamps(a)).toEqual(await stamps(b));
  });

  it("re-sends everything on a full resync and changes nothing", async () => {
    const syncServer = await server();
    const [a, b] = [await device(syncServer), await device(syncServer)];
    await a.store.actions.quickAdd("water plants every day");
    await b.store.actions.quickAdd("book dentist");
    await settle([a, b]);
    const before = state(a);
    const logSize = (await a.log.all()).length;

    await a.store.actions.fullResync();
    await settle([a, b]);
    expect(state(a)).toEqual(before);
    expect(state(b)).toEqual(before);
    expect((await a.log.all()).length).toBe(logSize);
    await expect(a.log.unsynced()).resolves.toEqual([]);
  });

  it("sets aside a page too large for the server and syncs everything else", async () => {
    const syncServer = await server(["--max-change", "64KiB"]);
    const [a, b] = [await device(syncServer), await device(syncServer)];
    const pageId = await a.store.actions.addPage(null, "Notes");
    expect(pageId).not.toBeNull();
    const content = JSON.stringify({ v: 1, blocks: [{ text: "x".repeat(100_000) }] });
    expect(await a.store.actions.updatePage(pageId!, { content })).toBe(true);
    await a.store.actions.quickAdd("small task");

    await a.store.actions.sync(true);
    expect(view(a).message).toBe(
      "The server refused 1 change (e.g. a page too large to sync); it stays on this device only. Everything else is synced.",
    );
    expect(state(a).pages.get(pageId!)!.content).toBe(content);
    await b.store.actions.sync(true);
    expect(titles(b)).toEqual(["small task"]);
    expect(state(b).pages.get(pageId!)!.title).toBe("Notes");
    expect(state(b).pages.get(pageId!)!.content).not.toBe(content);

    // never offered again: the next run is clean
    await a.store.actions.sync(true);
    expect(view(a).message).toBeNull();
  });

  it.each([1, 2])(
    "keeps three devices identical through random edits, syncs and a server restart (seed %i)",
    async (seed) => {
      const random = seededRandom(seed);
      const syncServer = await server();
      const devices = [
        await device(syncServer),
        await device(syncServer),
        await device(syncServer),
      ];
      const words = ["milk", "report", "plants", "dentist", "taxes", "bike", "garden"];

      for (let step = 0; step < 60; step++) {
        const d = random.pick(devices);
        const tasks = [...state(d).tasks.values()].filter((t) => !t.deleted);
        const projects = [...state(d).projects.values()].filter((p) => !p.deleted);
        const roll = random.int(10);
        if (roll < 3 || tasks.length === 0) {
          const tag =
            projects.length && random.chance(0.5) ? ` #${random.pick(projects).name}` : "";
          await d.store.actions.quickAdd(
            `${random.pick(words)} ${step}${tag} p${1 + random.int(4)}`,
          );
        } else if (roll === 3) {
          await d.store.actions.addProject(`P${step}`);
        } else if (roll === 4) {
          await d.store.actions.complete(random.pick(tasks).id);
        } else if (roll === 5) {
          await d.store.actions.edit(random.pick(tasks).id, { title: `renamed ${step}` });
        } else if (roll === 6) {
          await d.store.actions.remove(random.pick(tasks).id);
        } else {
          await d.store.actions.sync(true);
        }
        if (step === 30) await syncServer.restart();
      }
      await settle(devices);

      const [first, ...others] = devices;
      const all = await stamps(first!);
      expect(state(first!).tasks.size).toBeGreaterThan(10);
      for (const other of others) {
        expect(state(other)).toEqual(state(first!));
        expect(await stamps(other)).toEqual(all);
      }
      for (const d of devices) expect(view(d).message).toBeNull();
    },
  );
});
