// The search palette: Ctrl+K opens it, words and prefixes find tasks by title or
// description, projects and pages, open tasks first, and Enter opens the result.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const SEED = {
  projects: [{ id: "home", name: "Home" }],
  tasks: [
    { id: "t1", title: "Call plumber", projectId: "home", description: "The kitchen tap leaks" },
    { id: "t2", title: "Plumbing invoice", completedAt: "2025-01-01T00:00:00.000Z" },
    { id: "t3", title: "Plant tulips" },
  ],
  pages: [{ id: "p1", title: "Plumbing notes" }],
};

const results = (page: Page) =>
  page.getByRole("listbox", { name: "Results" }).locator(".search-result-title").allTextContents();

async function search(page: Page, query: string) {
  await page.keyboard.press("Control+k");
  const field = page.getByRole("combobox", { name: "Search" });
  await field.waitFor();
  await field.pressSequentially(query);
  return field;
}

describe("search", () => {
  it("finds a task by a word of its description and opens it with Enter", async () => {
    app = await openApp({ seed: SEED });
    const { page } = app;
    const field = await search(page, "leak");
    await expect.poll(() => results(page)).toEqual(["Call plumber"]);
    await field.press("Enter");
    const editor = page.getByRole("dialog", { name: "Edit task" });
    await editor.waitFor();
    expect(await editor.getByRole("textbox", { name: "Title" }).inputValue()).toBe("Call plumber");
  });

  it("matches prefixes, puts open records before completed tasks, and follows edits", async () => {
    app = await openApp({ seed: SEED, colorScheme: "dark" });
    const { page } = app;
    const field = await search(page, "plum");
    await expect.poll(() => results(page)).toHaveLength(3);
    expect((await results(page)).at(-1)).toBe("Plumbing invoice");
    mkdirSync("build/answers-shots", { recursive: true });
    await page.screenshot({ path: "build/answers-shots/search-dark.png" });
    await field.press("ArrowDown");
    await field.press("ArrowDown");
    expect(await page.locator('[role="option"][aria-selected="true"]').textContent()).toContain(
      "Plumbing invoice",
    );
    await field.press("Escape");
    await expect.poll(() => page.getByRole("combobox", { name: "Search" }).count()).toBe(0);

    // A task added now is found the next time, without reopening the app.
    await page.getByRole("button", { name: "Inbox" }).click();
    const input = page.getByRole("textbox", { name: "Task name" });
    await input.fill("Plumb the new sink");
    await input.press("Enter");
    await page.waitForFunction(
      () => (document.querySelector(".qa-input") as HTMLInputElement | null)?.value === "",
    );
    await input.press("Escape");
    await search(page, "sink");
    await expect.poll(() => results(page)).toEqual(["Plumb the new sink"]);
  });

  it("opens projects, pages and the fixed places by name", async () => {
    app = await openApp({ seed: SEED });
    const { page } = app;
    const cases: [string, string, () => Promise<unknown>][] = [
      ["hom", "Home", () => page.locator(".view-title").textContent()],
      ["upco", "Upcoming", () => page.locator(".view-title").textContent()],
      ["inb", "Inbox", () => page.locator(".view-title").textContent()],
    ];
    for (const [query, title, shown] of cases) {
      const field = await search(page, query);
      await expect.poll(() => results(page)).toContain(title);
      await field.press("Enter");
      await expect.poll(shown).toBe(title);
    }
    const field = await search(page, "plumbing no");
    await expect.poll(() => results(page)).toEqual(["Plumbing notes"]);
    await field.press("Enter");
    await page
      .locator(".page-view .page-title")
      .and(page.locator('[value="Plumbing notes"]'))
      .waitFor();
    expect(await page.getByRole("combobox", { name: "Search" }).count()).toBe(0);
    const settings = await search(page, "sett");
    await settings.press("Enter");
    await page.getByRole("dialog", { name: "Settings" }).waitFor();
  });
});
