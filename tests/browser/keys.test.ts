// The keyboard sheet lists the frame's key table, and every key it lists does
// what it says: one walk over the table, so a key added without a check fails.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { SIDEBAR_KEYS } from "../../ui/views/frame/SidebarToggle";
import { FRAME_KEY_ACTIONS } from "../../ui/views/keys/frameKeys";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const title = (page: Page) => page.locator(".view-title").textContent();
const selected = (page: Page) => page.locator("li.task.selected .task-title").textContent();
const openTitles = (page: Page) => page.locator("li.task:not(.done) .task-title").allTextContents();
const dialogs = (page: Page) => page.getByRole("dialog").count();

async function goInbox(page: Page) {
  await page.getByRole("button", { name: "Inbox" }).click();
  await page.locator("body").click({ position: { x: 600, y: 650 } });
  await expect.poll(() => title(page)).toBe("Inbox");
}

/** What each action's keys do, seen from outside; each starts and ends in the Inbox. */
const CHECKS: Record<string, (page: Page) => Promise<void>> = {
  close: async (page) => {
    await page.keyboard.press("?");
    await expect.poll(() => dialogs(page)).toBe(1);
    await page.keyboard.press("Escape");
    await expect.poll(() => dialogs(page)).toBe(0);
  },
  "text-size": async (page) => {
    const zoom = () => page.evaluate(() => document.documentElement.style.zoom);
    await page.keyboard.press("Control+=");
    await expect.poll(zoom).not.toBe("");
    await page.keyboard.press("Control+0");
    await expect.poll(zoom).toBe("");
  },
  history: async (page) => {
    await page.getByRole("button", { name: "Upcoming" }).click();
    await goInbox(page);
    await page.keyboard.press("Control+[");
    await expect.poll(() => title(page)).toBe("Upcoming");
    await page.keyboard.press("Control+]");
    await expect.poll(() => title(page)).toBe("Inbox");
  },
  "focus-quick-add": async (page) => {
    await page.keyboard.press("q");
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.className))
      .toBe("qa-input");
    await goInbox(page);
  },
  select: async (page) => {
    expect(await selected(page)).toBe("first");
    await page.keyboard.press("j");
    await expect.poll(() => selected(page)).toBe("second");
    await page.keyboard.press("k");
    await expect.poll(() => selected(page)).toBe("first");
  },
  edit: async (page) => {
    await page.keyboard.press("e");
    await page.getByRole("dialog", { name: "Edit task" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => dialogs(page)).toBe(0);
    await goInbox(page);
  },
  complete: async (page) => {
    await page.keyboard.press("x");
    await expect.poll(() => openTitles(page)).toEqual(["second"]);
  },
  undo: async (page) => {
    await page.keyboard.press("Control+z");
    await expect.poll(() => openTitles(page)).toEqual(["first", "second"]);
  },
  search: async (page) => {
    await page.keyboard.press("Control+k");
    await page.getByRole("combobox", { name: "Search" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => dialogs(page)).toBe(0);
  },
  shortcuts: async (page) => {
    await page.keyboard.press("?");
    await page.getByRole("dialog", { name: "Keyboard shortcuts" }).waitFor();
    await page.keyboard.press("Escape");
  },
  "go-today": async (page) => {
    await page.keyboard.press("g");
    await page.keyboard.press("t");
    await expect.poll(() => title(page)).toBe("Today");
  },
  "go-upcoming": async (page) => {
    await page.keyboard.press("g");
    await page.keyboard.press("u");
    await expect.poll(() => title(page)).toBe("Upcoming");
  },
  "toggle-sidebar": async (page) => {
    const shown = () => page.locator(".sidebar").isVisible();
    await page.keyboard.press("Control+\\");
    await expect.poll(shown).toBe(false);
    await page.keyboard.press("Control+\\");
    await expect.poll(shown).toBe(true);
  },
  "go-inbox": async (page) => {
    await page.keyboard.press("g");
    await page.keyboard.press("i");
    await expect.poll(() => title(page)).toBe("Inbox");
  },
};

describe("the keyboard sheet", () => {
  it("lists the key table, and each key listed does what the sheet says", async () => {
    app = await openApp({
      seed: {
        tasks: [
          { id: "a", title: "first" },
          { id: "b", title: "second" },
        ],
      },
    });
    const { page } = app;
    await goInbox(page);

    await page.keyboard.press("?");
    const sheet = page.getByRole("dialog", { name: "Keyboard shortcuts" });
    await sheet.waitFor();
    mkdirSync("build/answers-shots", { recursive: true });
    await page.screenshot({ path: "build/answers-shots/sheet-light.png" });
    const listed = await sheet
      .locator(".shortcut")
      .evaluateAll((rows) =>
        rows.map((row) => [
          row.getAttribute("data-action"),
          [...row.querySelectorAll("kbd")].map((key) => key.textContent).join(" "),
          row.querySelector("dd")?.textContent,
        ]),
      );
    // The frame's table, then the keys the frame's bar adds.
    const table = [...FRAME_KEY_ACTIONS, ...SIDEBAR_KEYS];
    expect(listed).toEqual(table.map((action) => [action.id, action.keys, action.label]));
    expect(Object.keys(CHECKS).sort()).toEqual(listed.map(([id]) => id).sort());
    await page.keyboard.press("Escape");

    for (const action of table) {
      await CHECKS[action.id](page);
      await goInbox(page);
    }
  });

  it("waits only a moment for the second key of g i, and a g typed in a field is a letter", async () => {
    app = await openApp();
    const { page } = app;
    await page.keyboard.press("g");
    await page.waitForTimeout(1700);
    await page.keyboard.press("i");
    expect(await title(page)).toBe("Today");

    await page.keyboard.press("q");
    const input = page.getByRole("textbox", { name: "Task name" });
    await input.waitFor();
    const shown = await title(page);
    await input.pressSequentially("gu");
    expect(await input.inputValue()).toBe("gu");
    expect(await title(page)).toBe(shown);
  });
});
