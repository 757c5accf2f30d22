// The task editor in the real app window: a description written with a bold
// word and a link, saved, and found as Markdown in tallyfern.db.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { storedState, storeSeed, withDatabase } from "../support/storedState";
import { startReadyApp, type AppSession } from "./appDriver";

let session: AppSession;
const dataHome = mkdtempSync(join(tmpdir(), "tallyfern-window-"));
const dbPath = join(dataHome, "dev.tallyfern.desktop", "tallyfern.db");

beforeAll(async () => {
  mkdirSync(join(dataHome, "dev.tallyfern.desktop"), { recursive: true });
  await withDatabase(dbPath, (invoke) =>
    storeSeed(invoke, { tasks: [{ id: "t1", title: "read the report" }] }),
  );
  session = await startReadyApp({ dataHome });
});

afterAll(async () => {
  await session?.close();
  rmSync(dataHome, { recursive: true, force: true });
});

async function storedDescriptions(dbPath: string): Promise<string[]> {
  const { tasks } = await withDatabase(dbPath, storedState);
  return [...tasks.values()].map((task) => task.description);
}

/** WebDriver may drop keys sent in one fast burst: one at a time. */
async function typeSlowly(text: string) {
  for (const key of text) await session.browser.keys(key);
}

it("writes a description with a bold word and a link as Markdown", async () => {
  const { browser } = session;
  await browser.$("nav").$("button*=Inbox").click();
  await browser.$("li.task").waitForExist();
  await browser.execute(() => (document.activeElement as HTMLElement | null)?.blur());

  await browser.keys("e");
  const editor = browser.$(".task-editor .desc-editor .bn-editor");
  await editor.waitForExist({ timeout: 10000 });
  await editor.click();
  await typeSlowly("see ");
  await browser.keys(["Control", "b"]);
  await typeSlowly("pages");
  await browser.keys(["Control", "b"]);
  await typeSlowly(" 3 at https://example.com/report ");
  await browser.$(".task-editor .desc-editor a").waitForExist();
  await browser.executeAsync((done: () => void) =>
    requestAnimationFrame(() => requestAnimationFrame(() => done())),
  );
  mkdirSync("artifacts", { recursive: true });
  await browser.saveScreenshot("artifacts/window-editor.png");
  await browser.$(".task-editor").$("button=Save").click();
  await browser.$(".task-editor").waitForExist({ reverse: true });
  await browser.$("li.task .task-preview .link-chip").waitForExist();

  await expect
    .poll(() => storedDescriptions(dbPath), { timeout: 5000 })
    .toEqual(["see **pages** 3 at https://example.com/report"]);
});
