// Undo, search and the keyboard sheet in the real app window: WebKit hands
// Ctrl+Z, Ctrl+K and "?" to the page, not to its own editing commands.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startReadyApp, type AppSession } from "./appDriver";

let session: AppSession;

beforeAll(async () => {
  session = await startReadyApp();
});

afterAll(async () => {
  await session?.close();
});

const openTitles = () =>
  session.browser.execute(() =>
    [...document.querySelectorAll("li.task:not(.done) .task-title")].map((t) => t.textContent),
  );

describe("the app window", () => {
  it("undoes a completion with Ctrl+Z and finds the task with Ctrl+K", async () => {
    const { browser } = session;
    await browser.$("button.nav-item*=Inbox").click();
    await browser.keys("q");
    const input = browser.$(".qa-input");
    await input.waitForExist();
    await input.setValue("water the ferns next friday");
    expect(await browser.$(".phrase").getText()).toBe("next friday");
    await browser.keys("Enter");
    await browser.waitUntil(async () => (await input.getValue()) === "");
    await browser.execute(() => (document.activeElement as HTMLElement | null)?.blur());

    await browser.keys("x");
    await browser.waitUntil(async () => (await openTitles()).length === 0);
    expect(await browser.$(".toast-text").getText()).toBe("Task completed");
    await browser.keys(["Control", "z"]);
    await browser.waitUntil(
      async () => JSON.stringify(await openTitles()) === JSON.stringify(["water the ferns"]),
    );

    await browser.keys(["Control", "k"]);
    const search = browser.$(".search-input");
    await search.waitForExist();
    await search.setValue("fer");
    await browser.$(".search-result").waitForExist();
    await browser.keys("Enter");
    await browser.$('[role="dialog"][aria-label="Edit task"]').waitForExist();
    await browser.keys("Escape");
    await browser.$('[role="dialog"]').waitForExist({ reverse: true });

    await browser.keys("?");
    await browser.$('[role="dialog"][aria-label="Keyboard shortcuts"]').waitForExist();
    expect(await browser.$$(".shortcut").length).toBeGreaterThan(10);
  });
});
