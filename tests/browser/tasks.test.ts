// Task lists in a real browser: quick add in plain words, the list keys,
// collapsed sections, the completed group, and how the Inbox looks.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const rowTitles = (page: Page) => page.locator("li.task:not(.done) .task-title").allTextContents();
const selectedTitle = (page: Page) => page.locator("li.task.selected .task-title").textContent();

async function addInInbox(page: Page, ...lines: string[]) {
  const input = page.getByRole("textbox", { name: "Task name" });
  for (const line of lines) {
    await input.fill(line);
    await input.press("Enter");
    // The card empties once the store has taken the task.
    await page.waitForFunction(
      () => (document.querySelector(".qa-input") as HTMLInputElement | null)?.value === "",
    );
  }
}

describe("quick add", () => {
  it("reads 'call mom friday 5pm p1' into a row with its due label and priority ring", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    await addInInbox(page, "call mom friday 5pm p1");

    const row = page.locator("li.task", { hasText: "call mom" });
    expect(await row.locator(".task-title").textContent()).toBe("call mom");
    expect(await row.locator(".due").textContent()).toMatch(/ 17:00$/);
    const check = row.getByRole("button", { name: "Complete call mom" });
    expect(await check.getAttribute("class")).toBe("check p1");
    const [ring, p1] = await check.evaluate((button) => [
      getComputedStyle(button).borderTopColor,
      getComputedStyle(document.documentElement).getPropertyValue("--p1").trim(),
    ]);
    expect(ring).toBe("rgb(209, 69, 59)");
    expect(p1).toBe("#d1453b");
    // The entry is cleared for the next task.
    expect(await page.getByRole("textbox", { name: "Task name" }).inputValue()).toBe("");
  });

  it("q from Today focuses a task name field, and typed into a field q is just a letter", async () => {
    app = await openApp();
    const { page } = app;
    await page.keyboard.press("q");
    const input = page.getByRole("textbox", { name: "Task name" });
    await input.waitFor();
    expect(await input.evaluate((element) => element === document.activeElement)).toBe(true);
    await page.keyboard.type("quiet q");
    expect(await input.inputValue()).toBe("quiet q");
  });
});

describe("list keys", () => {
  it("j/k move the selection, e edits the selected task, x completes it", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    await addInInbox(page, "first", "second", "third");
    await page.getByRole("textbox", { name: "Task name" }).blur();

    expect(await selectedTitle(page)).toBe("first");
    await page.keyboard.press("j");
    await page.keyboard.press("j");
    await page.keyboard.press("j");
    expect(await selectedTitle(page)).toBe("third");
    await page.keyboard.press("k");
    expect(await selectedTitle(page)).toBe("second");
    await page.keyboard.press("e");
    const editor = page.getByRole("dialog", { name: "Edit task" });
    await editor.waitFor();
    expect(await editor.getByRole("textbox", { name: "Title" }).inputValue()).toBe("second");
    await page.keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });
    expect(await selectedTitle(page)).toBe("second");

    await page.keyboard.press("x");
    await page.locator("li.task.done", { hasText: "second" }).waitFor();
    expect(await rowTitles(page)).toEqual(["first", "third"]);
    expect(await selectedTitle(page)).toBe("third");

    await page.keyboard.press("x");
    await page.keyboard.press("k");
    await page.keyboard.press("x");
    await page.waitForFunction(() => document.querySelectorAll("li.task:not(.done)").length === 0);
    expect(await page.locator("li.task.selected").count()).toBe(0);

    await addInInbox(page, "fresh");
    await page.getByRole("textbox", { name: "Task name" }).blur();
    expect(await selectedTitle(page)).toBe("fresh");
  });

  it("skip the tasks of a collapsed section, and x completes the highlighted one", async () => {
    app = await openApp({
      seed: {
        projects: [{ id: "work", name: "Work" }],
        sections: [
          { id: "s1", name: "Soon", projectId: "work", createdAt: "2025-01-01T00:00:00.000Z" },
          { id: "s2", name: "Later", projectId: "work", createdAt: "2025-01-02T00:00:00.000Z" },
        ],
        tasks: [
          { id: "t1", title: "loose", projectId: "work", createdAt: "2025-01-01T00:00:01.000Z" },
          {
            id: "t2",
            title: "soon one",
            projectId: "work",
            sectionId: "s1",
            createdAt: "2025-01-01T00:00:02.000Z",
          },
          {
            id: "t3",
            title: "soon two",
            projectId: "work",
            sectionId: "s1",
            createdAt: "2025-01-01T00:00:03.000Z",
          },
          {
            id: "t4",
            title: "later one",
            projectId: "work",
            sectionId: "s2",
            createdAt: "2025-01-01T00:00:04.000Z",
          },
        ],
      },
    });
    const { page } = app;
    await page.locator(".project-main", { hasText: "Work" }).click();
    await page.getByRole("button", { name: "Collapse Soon" }).click();
    expect(
      await page.getByRole("button", { name: "Expand Soon" }).getAttribute("aria-expanded"),
    ).toBe("false");
    // The header still counts every open task.
    expect(await page.locator(".view-subtitle").textContent()).toBe("4 tasks");
    await page.locator("body").click({ position: { x: 600, y: 650 } });

    expect(await selectedTitle(page)).toBe("loose");
    await page.keyboard.press("j");
    expect(await selectedTitle(page)).toBe("later one");
    await page.keyboard.press("x");
    await page.locator("li.task.done", { hasText: "later one" }).waitFor();
    await page.getByRole("button", { name: "Expand Soon" }).click();
    expect(await rowTitles(page)).toEqual(["loose", "soon one", "soon two"]);
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.collapsedSections"))).toBe(
      "[]",
    );
  });
});

describe("long lists", () => {
  it("draw only rows near the view, and j scrolls the selection into view", async () => {
    const tasks = Array.from({ length: 400 }, (_, i) => ({
      id: `t-${String(i).padStart(3, "0")}`,
      title: `task ${String(i).padStart(3, "0")}`,
      createdAt: new Date(Date.UTC(2025, 0, 1, 0, 0, i)).toISOString(),
    }));
    app = await openApp({ seed: { tasks } });
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.locator(".task-list.windowed").waitFor();
    expect(await page.locator(".view-subtitle").textContent()).toBe("400 tasks");
    expect(await page.locator("li.task").count()).toBeLessThan(100);

    for (let i = 0; i < 60; i++) await page.keyboard.press("j");
    expect(await selectedTitle(page)).toBe("task 060");
    const inView = await page.locator("li.task.selected").evaluate((row) => {
      const box = row.getBoundingClientRect();
      return box.top >= 44 && box.bottom <= window.innerHeight;
    });
    expect(inView).toBe(true);
    await page.keyboard.press("x");
    await page.locator("li.task.done", { hasText: "task 060" }).waitFor();
    expect(await page.locator(".view-subtitle").textContent()).toBe("399 tasks");
  });
});

describe("completed group", () => {
  it("shows twenty completed tasks, twenty more on Show more, and remembers being collapsed", async () => {
    const tasks = Array.from({ length: 25 }, (_, i) => ({
      id: `done-${i}`,
      title: `done ${String(i).padStart(2, "0")}`,
      completedAt: `2025-01-${String(i + 1).padStart(2, "0")}T10:00:00.000Z`,
    }));
    app = await openApp({ seed: { tasks } });
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    const head = page.getByRole("button", { name: "Completed · 25" });
    await head.waitFor();
    expect(await page.locator("li.task.done").count()).toBe(20);
    expect(await page.locator("li.task.done .task-title").first().textContent()).toBe("done 24");
    await page.getByRole("button", { name: "Show more" }).click();
    expect(await page.locator("li.task.done").count()).toBe(25);
    expect(await page.getByRole("button", { name: "Show more" }).count()).toBe(0);

    await head.click();
    expect(await page.locator("li.task.done").count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.completedCollapsed"))).toBe(
      '["collapsed"]',
    );

    // x on a focused completed row brings the task back.
    await head.click();
    await page.locator("li.task.done", { hasText: "done 24" }).focus();
    await page.keyboard.press("x");
    await page.locator("li.task:not(.done)", { hasText: "done 24" }).waitFor();
  });
});

describe("look", () => {
  it.each(["light", "dark"] as const)(
    "takes a screenshot of the Inbox in %s appearance",
    async (scheme) => {
      app = await openApp({
        colorScheme: scheme,
        seed: { projects: [{ id: "home", name: "Home", color: "green" }] },
      });
      const { page } = app;
      await page.getByRole("button", { name: "Inbox" }).click();
      await addInInbox(
        page,
        "call mom friday 5pm p1",
        "buy milk tomorrow #Home",
        "write the quarterly report p2",
        "water the plants every week",
        "book dentist p3",
      );
      await page.getByRole("button", { name: "Complete book dentist" }).click();
      await page.locator("li.task.done").waitFor();
      await page.mouse.click(600, 660);
      // Once the card has lost the focus, its ring is let fade out before the picture.
      await page.waitForFunction(
        () => !document.querySelector(".add-card")!.matches(":focus-within"),
      );
      await page.waitForFunction(() => document.getAnimations().length === 0);
      mkdirSync("artifacts", { recursive: true });
      await page.screenshot({ path: `artifacts/inbox-${scheme}.png` });
      expect(await page.locator("li.task:not(.done)").count()).toBe(3);
    },
  );
});
