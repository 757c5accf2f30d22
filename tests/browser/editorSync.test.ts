// A sync that lands while the task editor is open: saving writes only what the
// user changed and keeps what came from the other device. Real sync server, a
// second device. Needs the keyring: scripts/with-keyring.sh.
import { afterEach, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";
import { changeLog, storedState } from "../support/storedState";
import {
  connectApp,
  deviceShelf,
  focusUntilShown,
  settle,
  settleUntil,
  state,
} from "../support/syncDevices";
import { startSyncServer, type SyncServer } from "../support/syncServer";

let app: AppPage | undefined;
let server: SyncServer | undefined;
const shelf = deviceShelf();
afterEach(async () => {
  await app?.close();
  await shelf.closeAll();
  await server?.close();
  app = server = undefined;
});

const THEIR_DUE = { date: "2030-03-04", time: "08:00", recurrence: null };

it("saving after a sync keeps the other device's title, due value and description", async () => {
  server = await startSyncServer();
  app = await openApp({
    memoryTokens: true,
    seed: {
      tasks: [
        {
          id: "t1",
          title: "Plan the trip",
          description: "first notes",
          createdAt: "2025-01-01T00:00:00.000Z",
        },
      ],
    },
  });
  const { page, host } = app;
  await connectApp(app, server);
  const other = await shelf.device(server);
  await settleUntil([other], () => state(other).tasks.get("t1")?.title, "Plan the trip");

  await page.getByRole("button", { name: "Inbox" }).click();
  await page.locator("li.task").first().click();
  await page.keyboard.press("e");
  const dialog = page.getByRole("dialog", { name: "Edit task" });
  await dialog.locator(".desc-editor .bn-editor").waitFor();

  await other.store.actions.edit("t1", {
    title: "Plan the long trip",
    description: "their notes",
    due: THEIR_DUE,
  });
  await settle([other]);
  // Coming back to the window syncs; one that lands while a sync runs may be passed over.
  const theirTitle = page.locator("li.task .task-title", { hasText: "Plan the long trip" });
  await focusUntilShown(page, theirTitle);

  const log = await changeLog(host.bridge.invoke);
  const before = (await log.all()).length;
  await dialog.getByRole("combobox", { name: "Priority" }).selectOption("1");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });

  await expect.poll(async () => (await log.all()).length).toBeGreaterThan(before);
  const written = (await log.all()).slice(before);
  expect(written.map((change) => [change.field, change.value])).toEqual([["priority", 1]]);
  expect((await storedState(host.bridge.invoke)).tasks.get("t1")).toMatchObject({
    title: "Plan the long trip",
    description: "their notes",
    due: THEIR_DUE,
    priority: 1,
  });
});
