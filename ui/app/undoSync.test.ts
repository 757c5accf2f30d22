// Undo on one device after another device changed the same task: through the
// real sync server, each device the real store over its own bridged database.
import { afterEach, expect, it } from "vitest";
import { deviceShelf, settle, state } from "../../tests/support/syncDevices";
import { startSyncServer, type SyncServer } from "../../tests/support/syncServer";

const shelf = deviceShelf();
let server: SyncServer | undefined;

afterEach(async () => {
  await shelf.closeAll();
  await server?.close();
  server = undefined;
});

it("keeps the other device's value of a field it changed since, and puts back the rest", async () => {
  server = await startSyncServer();
  const [a, b] = [await shelf.device(server), await shelf.device(server)];
  await a.store.actions.quickAdd("water plants");
  await settle([a, b]);
  const id = [...state(a).tasks.keys()][0];

  await a.store.actions.edit(id, { title: "water the plants", priority: 1 });
  await settle([a, b]);
  await b.store.actions.edit(id, { title: "water the ferns" });
  await settle([a, b]);

  expect(await a.store.actions.undo()).toBe(true);
  await settle([a, b]);
  for (const device of [a, b]) {
    expect(state(device).tasks.get(id)).toMatchObject({ title: "water the ferns", priority: 4 });
  }
  // Undo only added rows: both devices hold the same log.
  const stamps = async (log: typeof a.log) => (await log.all()).map((change) => change.hlc).sort();
  expect(await stamps(a.log)).toEqual(await stamps(b.log));
});
