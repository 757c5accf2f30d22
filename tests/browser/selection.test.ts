// The list highlight follows the chosen task as rows above it come and go.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const task = (id: string, minute: number) => ({
  id,
  createdAt: `2026-12-01T09:${String(minute).padStart(2, "0")}:00.000Z`,
});
const seed = { tasks: [task("gym", 1), task("buy milk", 2), task("read 20 pages", 3)] };

const selectedTitle = (page: Page) => page.locator("li.task.selected .task-title").textContent();
const selectedNow = (page: Page, title: string) =>
  page.locator("li.task.selected .task-title", { hasText: title }).waitFor();

async function openInboxOn(title: string): Promise<Page> {
  app = await openApp({ seed });
  const { page } = app;
  await page.getByRole("button", { name: "Inbox" }).click();
  await page.locator("li.task .task-title", { hasText: title }).click();
  await selectedNow(page, title);
  return page;
}

describe("selection", () => {
  it("stays on its task when a row above is completed with its circle and restored", async () => {
    const page = await openInboxOn("buy milk");
    await page.getByRole("button", { name: "Complete gym" }).click();
    await page.getByRole("button", { name: "Mark gym as not completed" }).waitFor();
    expect(await selectedTitle(page)).toBe("buy milk");

    await page.getByRole("button", { name: "Mark gym as not completed" }).click();
    await page.getByRole("button", { name: "Complete gym" }).waitFor();
    expect(await selectedTitle(page)).toBe("buy milk");
    // The keys move on from where the highlight is.
    await page.keyboard.press("j");
    expect(await selectedTitle(page)).toBe("read 20 pages");
  });

  it("passes to the row that takes the place of a task completed with x, clamped at the end", async () => {
    const page = await openInboxOn("buy milk");
    await page.keyboard.press("x");
    await selectedNow(page, "read 20 pages");
    await page.keyboard.press("x");
    await selectedNow(page, "gym");
    await page.keyboard.press("x");
    await page.locator("li.task.done", { hasText: "gym" }).waitFor();
    expect(await page.locator("li.task.selected").count()).toBe(0);
  });
});
