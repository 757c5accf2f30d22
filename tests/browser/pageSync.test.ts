// A sync that brings a newer version's document into an open page, with the
// real sync server and a second device. Needs the keyring: scripts/with-keyring.sh.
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

const SHORT = JSON.stringify({
  v: 1,
  blocks: [
    { id: "a", type: "paragraph", content: [{ type: "text", text: "short" }] },
    {
      id: "c",
      type: "codeBlock",
      props: { language: "sql" },
      content: [{ type: "text", text: "select 1" }],
    },
  ],
});
const NEWER = JSON.stringify({
  v: 1,
  blocks: [{ id: "i", type: "image", props: { url: "https://example.com/a.png" } }],
});

async function storedPages() {
  return [...(await storedState(app!.host.bridge.invoke)).pages.values()];
}

/** The app and a second device, both with page "Trip" open to edits; the app shows it. */
async function twoDevices() {
  server = await startSyncServer();
  app = await openApp({
    memoryTokens: true,
    seed: {
      pages: [
        {
          id: "p1",
          title: "Trip",
          projectId: null,
          createdAt: "2025-01-01T00:00:00Z",
          content: SHORT,
        },
      ],
    },
  });
  const { page } = app;
  await connectApp(app, server);
  const other = await shelf.device(server);
  await settleUntil([other], () => state(other).pages.get("p1")?.title, "Trip");

  await page
    .locator(".sidebar li.page-row", { has: page.locator(".nav-label", { hasText: /^Trip$/ }) })
    .locator(".page-main")
    .click();
  const editor = page.locator(".page-view .bn-editor[contenteditable=true]");
  await editor.waitFor();
  return { page, other };
}

it("a newer document arriving over unsaved typing makes the page read-only and keeps the typing in a new page", async () => {
  const { page, other } = await twoDevices();
  await page.locator(".page-view .bn-block-content").first().click();
  await page.keyboard.press("End");

  await other.store.actions.updatePage("p1", { content: NEWER });
  await settle([other]);
  // Typing keeps restarting the pause, so these edits are unsaved when the sync lands.
  const notice = page.locator(".page-view .page-notice");
  await page.keyboard.type(" local");
  // Coming back to the window syncs; one that lands while a sync runs may be passed over.
  for (let i = 0; i < 100 && (await notice.count()) === 0; i += 1) {
    if (i % 10 === 0) await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await page.keyboard.type("!");
    await page.waitForTimeout(150);
  }
  expect(await notice.textContent()).toBe(
    "This page was saved by a newer version of Tallyfern. Update the app to edit it.",
  );
  expect(await page.locator(".page-view .bn-editor").getAttribute("contenteditable")).toBe("false");
  expect(await page.getByRole("button", { name: "Code language: SQL" }).isDisabled()).toBe(true);

  // The newer document is never written over; the typing went to a sibling page.
  await page.waitForTimeout(1800);
  await page.getByRole("button", { name: "Inbox" }).click();
  const pages = await storedPages();
  expect(pages.find((p) => p.id === "p1")?.content).toBe(NEWER);
  const kept = pages.find((p) => p.title === "Trip (unsaved changes)");
  expect(kept?.parentId).toBeNull();
  expect(JSON.parse(kept!.content).blocks[0].content[0].text).toMatch(/^short local!*$/);
  expect(await page.locator(".toast").textContent()).toContain(
    'Your unsaved changes were kept in a new page, "Trip (unsaved changes)".',
  );
});

it("a synced document replaces an editor with nothing unsaved, and is not written back", async () => {
  const { page, other } = await twoDevices();
  const theirs = SHORT.replace('"short"', '"from the other device"');
  await other.store.actions.updatePage("p1", { content: theirs });
  await settle([other]);
  const synced = page.locator(".page-view .bn-block-content", { hasText: "from the other device" });
  await focusUntilShown(page, synced);
  await page.waitForTimeout(1800);
  await page.getByRole("button", { name: "Inbox" }).click();
  const log = await changeLog(app!.host.bridge.invoke);
  const contentWrites = (await log.all()).filter(
    (change) => change.field === "content" && change.id === "p1",
  );
  // Older content is pruned once superseded: only the other device's own write is left.
  const written = (await other.log.all()).find(
    (change) => change.field === "content" && change.value === theirs,
  );
  expect(contentWrites.map((change) => [change.hlc, change.value])).toEqual([
    [written?.hlc, theirs],
  ]);
});
