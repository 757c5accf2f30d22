// The date picker and the chip menus in a real browser: placement beside the
// button, keyboard use, and what Escape closes.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const rect = (page: Page, selector: string) =>
  page.locator(selector).evaluate((element) => {
    const { top, bottom, left, right } = element.getBoundingClientRect();
    return { top, bottom, left, right };
  });
const focusedDate = (page: Page) =>
  page.evaluate(() => document.activeElement?.getAttribute("data-date"));

describe("date picker", () => {
  it("opens above a button near the bottom of the window, right-aligned to it", async () => {
    // A long project description pushes the quick-add card down the window.
    const description = Array.from({ length: 18 }, (_, i) => `line ${i + 1}`).join("\n");
    app = await openApp({ seed: { projects: [{ id: "p", name: "Notes", description }] } });
    const { page } = app;
    await page.locator(".project-main", { hasText: "Notes" }).click();
    const button = page.getByRole("button", { name: "Choose due date" });
    await button.click();
    const panel = page.getByRole("dialog", { name: "Choose due date" });
    await panel.waitFor();
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector(".date-picker")!).visibility === "visible",
    );
    const buttonBox = await rect(page, ".dp-button");
    const panelBox = await rect(page, ".date-picker");
    expect(buttonBox.top).toBeGreaterThan(350);
    expect(panelBox.bottom).toBeCloseTo(buttonBox.top - 6, 0);
    expect(panelBox.right).toBeCloseTo(buttonBox.right, 0);
    expect(panelBox.top).toBeGreaterThanOrEqual(8);
  });

  it("roams the month grid by keyboard, chooses with Enter, and Escape closes only the panel", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    const input = page.getByRole("textbox", { name: "Task name" });
    await input.fill("pay rent");
    await page.getByRole("button", { name: "Choose due date" }).click();
    await page.getByRole("dialog", { name: "Choose due date" }).waitFor();
    await page.waitForFunction(() => document.activeElement?.classList.contains("dp-day"));

    const today = await focusedDate(page);
    expect(await page.locator(".dp-day.today").getAttribute("data-date")).toBe(today);
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    const moved = await focusedDate(page);
    const expected = await page.evaluate((start) => {
      const date = new Date(`${start}T12:00:00Z`);
      date.setUTCDate(date.getUTCDate() + 8);
      return date.toISOString().slice(0, 10);
    }, today!);
    expect(moved).toBe(expected);
    // Keys in the panel never reach the list shortcuts.
    await page.keyboard.press("Home");
    expect(
      await page.evaluate(() =>
        new Date(`${document.activeElement?.getAttribute("data-date")}T12:00:00Z`).getUTCDay(),
      ),
    ).toBe(1);
    await page.keyboard.press("Enter");
    expect(await page.locator(".dp-day.selected").getAttribute("data-date")).toBe(
      await focusedDate(page),
    );

    await page.keyboard.press("Escape");
    await page.getByRole("dialog", { name: "Choose due date" }).waitFor({ state: "detached" });
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "Choose due date",
    );
    expect(await input.inputValue()).toBe("pay rent");
    expect(await page.locator(".qa-due .qa-chip-label").textContent()).not.toBe("Date");
  });

  it("hands Tab past its last button on to the control after its own button", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    const panel = page.getByRole("dialog", { name: "Choose due date" });
    const focusedLabel = () =>
      page.evaluate(
        () =>
          document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent,
      );
    await page.getByRole("button", { name: "Choose due date" }).click();
    await page.waitForFunction(() => document.activeElement?.classList.contains("dp-day"));
    await panel.getByRole("button", { name: "Done" }).focus();
    await page.keyboard.press("Tab");
    await panel.waitFor({ state: "detached" });
    expect(await focusedLabel()).toBe("Priority");

    await page.getByRole("button", { name: "Choose due date" }).click();
    await page.waitForFunction(() => document.activeElement?.classList.contains("dp-day"));
    await panel.getByRole("button", { name: "Today" }).focus();
    await page.keyboard.press("Shift+Tab");
    expect(await focusedLabel()).toBe("Choose due date");
  });

  it("goes from 31 January to the end of February with Page Down", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.getByRole("button", { name: "Choose due date" }).click();
    const panel = page.getByRole("dialog", { name: "Choose due date" });
    await panel.waitFor();
    // Walk the month shown to a January, then pick its 31st.
    while (!(await panel.locator(".dp-month-title").textContent())?.startsWith("January")) {
      await panel.getByRole("button", { name: "Next month" }).click();
    }
    const year = (await panel.locator(".dp-month-title").textContent())!.split(" ")[1];
    await panel.locator(`[data-date="${year}-01-31"]`).click();
    await page.keyboard.press("PageDown");
    const leap = Number(year) % 4 === 0 && (Number(year) % 100 !== 0 || Number(year) % 400 === 0);
    expect(await focusedDate(page)).toBe(`${year}-02-${leap ? "29" : "28"}`);
    expect(await panel.locator(".dp-month-title").textContent()).toBe(`February ${year}`);
  });
});

describe("chip menus", () => {
  it("focus the checked item on opening and wrap from the first item to the last", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.getByRole("button", { name: "Priority" }).click();
    const menu = page.getByRole("menu", { name: "Priority" });
    await menu.waitFor();
    const focused = () => page.evaluate(() => document.activeElement?.textContent);
    await page.waitForFunction(
      () => document.activeElement?.getAttribute("role") === "menuitemradio",
    );
    expect(await focused()).toBe("None");
    await page.keyboard.press("Home");
    expect(await focused()).toBe("P1");
    await page.keyboard.press("ArrowUp");
    expect(await focused()).toBe("None");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await menu.waitFor({ state: "detached" });
    expect(await page.getByRole("button", { name: "Priority" }).textContent()).toBe("P2");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "Priority",
    );
  });

  it("keep their keys after a press between the items", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    const button = page.getByRole("button", { name: "Priority" });
    const menu = page.getByRole("menu", { name: "Priority" });
    await button.click();
    await menu.click({ position: { x: 2, y: 2 } });
    await page.keyboard.press("ArrowDown");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("P1");

    await menu.click({ position: { x: 2, y: 2 } });
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "Priority",
    );
  });

  it("close on Tab and Shift+Tab with the focus moving on from their button", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    const focusedLabel = () =>
      page.evaluate(() => document.activeElement?.getAttribute("aria-label"));
    const chips = await page
      .locator(".quick-add button")
      .evaluateAll((buttons) => buttons.map((button) => button.getAttribute("aria-label")));
    const at = chips.indexOf("Priority");

    await page.getByRole("button", { name: "Priority" }).click();
    await page.getByRole("menu", { name: "Priority" }).waitFor();
    await page.keyboard.press("Tab");
    await page.getByRole("menu").waitFor({ state: "detached" });
    expect(await focusedLabel()).toBe(chips[at + 1]);

    await page.getByRole("button", { name: "Priority" }).click();
    await page.getByRole("menu", { name: "Priority" }).waitFor();
    await page.keyboard.press("Shift+Tab");
    await page.getByRole("menu").waitFor({ state: "detached" });
    expect(await focusedLabel()).toBe(chips[at - 1]);
  });
});
