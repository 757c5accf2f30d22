// One task per submit in the real window, even when two submits come in one turn of
// the event loop: in the quick-add card and in a section's add field.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { storedState, withDatabase } from "../support/storedState";
import { startReadyApp, type AppSession } from "./appDriver";

let session: AppSession;

beforeAll(async () => {
  session = await startReadyApp();
});

afterAll(async () => {
  await session?.close();
});

/** Titles of the stored tasks, read back through the host's own command table. */
async function storedTitles(): Promise<string[]> {
  const { tasks } = await withDatabase(session.dbPath, storedState);
  return [...tasks.values()].map((t) => t.title).sort();
}

const rows = () => session.browser.$$("li.task .task-title").map((title) => title.getText());

describe("two submits in one turn", () => {
  it("add one task from the quick-add card", async () => {
    const { browser } = session;
    await browser.$("button.nav-item*=Inbox").click();
    await browser.keys("q");
    // Found afresh each time: the card may be drawn anew after an add.
    const card = () => browser.$(".qa-input");
    await card().waitForExist();
    await card().setValue("submitted twice");
    await browser.execute(() => {
      const form = document.querySelector<HTMLInputElement>(".qa-input")!.form!;
      form.requestSubmit();
      form.requestSubmit();
    });
    await browser.waitUntil(async () => (await rows()).includes("submitted twice"));
    // A later add lands after anything still on its way.
    await card().setValue("marker");
    await browser.keys("Enter");
    await browser.waitUntil(async () => (await rows()).includes("marker"));
    expect((await rows()).sort()).toEqual(["marker", "submitted twice"]);
  });

  it("add one task from a section's add field", async () => {
    const { browser } = session;
    await browser.execute(() => (document.activeElement as HTMLElement | null)?.blur());
    await browser.$('button[aria-label="Add project"]').click();
    const dialog = browser.$('[role="dialog"]');
    await dialog.waitForExist();
    await browser.keys("Work".split(""));
    await dialog.$("button=Add").click();
    await dialog.waitForExist({ reverse: true });
    await browser.$("li[data-drop-project] .project-main").click();
    await browser.$("h1.view-title=Work").waitForExist();
    await browser.$("button.add-section").click();
    await browser.$('input[aria-label="New section name"]').setValue("Soon");
    await browser.keys("Enter");
    await browser.$('section[aria-label="Soon"] button.add-row').click();
    const field = browser.$('input[aria-label="Add task to Soon"]');
    await field.setValue("entered twice");
    await browser.execute(() => {
      const input = document.querySelector('input[aria-label="Add task to Soon"]')!;
      for (let i = 0; i < 2; i++) {
        input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      }
    });
    await browser.waitUntil(async () => (await field.getValue()) === "");
    await field.setValue("marker two");
    await browser.keys("Enter");
    await browser.waitUntil(async () => (await rows()).includes("marker two"));
    expect((await rows()).sort()).toEqual(["entered twice", "marker two"]);
  });

  it("stored exactly those tasks", async () => {
    expect(await storedTitles()).toEqual([
      "entered twice",
      "marker",
      "marker two",
      "submitted twice",
    ]);
  });
});
