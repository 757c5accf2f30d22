// Closing the real window right after typing into a page: the close hook
// writes the pending save before the window goes, and the next start shows it.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, expect, it } from "vitest";
import { storedState, storeSeed, withDatabase } from "../support/storedState";
import { startReadyApp, type AppSession } from "./appDriver";

const CLOSE_WINDOW = "build/tools/close_window";
const dataHome = mkdtempSync(join(tmpdir(), "tallyfern-pages-close-"));
const dbPath = join(dataHome, "dev.tallyfern.desktop", "tallyfern.db");
// A web view cache of its own too: nothing left over from other runs.
process.env.XDG_CACHE_HOME = join(dataHome, "cache");
let session: AppSession | undefined;

afterAll(async () => {
  await session?.close();
  rmSync(dataHome, { recursive: true, force: true });
});

async function storedText(): Promise<string> {
  return (await withDatabase(dbPath, storedState)).pages.get("p1")?.content ?? "";
}

async function openTrip(app: AppSession) {
  const { browser } = app;
  await browser.$(".sidebar li.page-row .page-main").click();
  const editor = browser.$('.page-view .bn-editor[contenteditable="true"]');
  await editor.waitForExist({ timeout: 20000 });
  return editor;
}

it("writes what was typed into a page when the window is closed at once", async () => {
  mkdirSync(dirname(dbPath), { recursive: true });
  await withDatabase(dbPath, (invoke) =>
    storeSeed(invoke, {
      pages: [{ id: "p1", title: "Trip", projectId: null, createdAt: "2025-01-01T00:00:00.000Z" }],
    }),
  );
  mkdirSync(dirname(CLOSE_WINDOW), { recursive: true });
  execFileSync("gcc", ["-O1", "-o", CLOSE_WINDOW, "tests/window/close_window.c", "-lX11"]);

  session = await startReadyApp({ dataHome });
  const editor = await openTrip(session);
  await editor.click();
  // One key at a time: fast WebDriver sequences can drop repeated keys.
  for (const key of "Packed bags") {
    await session.browser.keys(key);
  }
  await session.browser.waitUntil(async () => (await editor.getText()).includes("Packed bags"));
  execFileSync(CLOSE_WINDOW, ["Tallyfern"]);

  // The pause (1.5 s) never ran: only the close hook can have written it.
  await expect.poll(storedText, { timeout: 10000, interval: 200 }).toContain("Packed bags");
  await session.close();

  session = await startReadyApp({ dataHome });
  const reopened = await openTrip(session);
  await session.browser.waitUntil(async () => (await reopened.getText()).includes("Packed bags"));
});
