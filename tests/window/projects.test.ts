// Projects in the real app window: one added through its dialog, a task filed
// into it by its tag, and the count beside it in the sidebar.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startReadyApp, type AppSession } from "./appDriver";

let session: AppSession;

beforeAll(async () => {
  session = await startReadyApp();
});

afterAll(async () => {
  await session?.close();
});

describe("projects in the app window", () => {
  it("adds a project through the dialog and counts the task filed into it by its tag", async () => {
    const { browser } = session;
    await browser.$('button[aria-label="Add project"]').click();
    const dialog = browser.$('[role="dialog"]');
    await dialog.waitForExist();
    await browser.keys("Family".split(""));
    await dialog.$("button=Add").click();
    await dialog.waitForExist({ reverse: true });
    const row = browser.$("li[data-drop-project]");
    await browser.waitUntil(
      async () => (await row.$(".nav-label").getProperty("textContent")) === "Family",
    );
    expect(await row.$(".nav-count").isExisting()).toBe(false);

    await browser.$("button.nav-item*=Inbox").click();
    await browser.keys("q");
    const input = browser.$(".qa-input");
    await browser.waitUntil(
      async () => (await browser.execute(() => document.activeElement?.className)) === "qa-input",
    );
    await input.setValue("call mom friday #Family");
    await browser.keys("Enter");

    await row.$(".nav-count").waitForExist();
    expect(await row.$(".nav-count").getProperty("textContent")).toBe("1");
    await row.$(".project-main").click();
    await browser.$("h1.view-title=Family").waitForExist();
    expect(await browser.$("li.task .task-title").getText()).toBe("call mom");
  });
});
