// The Today timeline in a real browser, driven by real pointer events:
// drawing, moving and resizing blocks, dragging from the plan, the click and
// Escape rules, the column layout and where the add popover goes.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import type { DueValue } from "../../ui/dates/types";
import type { Seed } from "../../ui/domain/testing/states";
import { openApp, waitForReady, type AppPage } from "../support/browser";
import { storedState } from "../support/storedState";

const TODAY = "2025-06-10";
/** The page's clock stands at 07:00, so the current time keeps clear of the blocks. */
const NOW = new Date(2025, 5, 10, 7, 0);
const HOUR_PX = 56;

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const due = (date: string, time: string | null, endTime?: string): DueValue => ({
  date,
  time,
  recurrence: null,
  ...(endTime ? { endTime } : {}),
});

function openToday(
  tasks: NonNullable<Seed["tasks"]>,
  options: { width?: number; height?: number; projects?: Seed["projects"] } = {},
) {
  const seed = { tasks, projects: options.projects };
  return openApp({ now: NOW, width: options.width ?? 1200, height: options.height ?? 800, seed });
}

/** The task as stored, read back through the host's own commands. */
async function storedDue(id: string): Promise<DueValue | null | undefined> {
  return (await storedState(app!.host.bridge.invoke)).tasks.get(id)?.due;
}

async function storedTitles(): Promise<string[]> {
  return [...(await storedState(app!.host.bridge.invoke)).tasks.values()].map((task) => task.title);
}

/** Scrolls the timeline so that 08:00 sits near its top; returns the y of a minute. */
async function gridAt(page: Page): Promise<{ x: number; y: (minute: number) => number }> {
  await page.locator(".timeline").evaluate((timeline) => {
    timeline.scrollTop = 8 * 56;
  });
  const box = (await page.locator(".day-grid").boundingBox())!;
  return { x: box.x + box.width * 0.75, y: (minute) => box.y + (minute / 60) * HOUR_PX };
}

async function drag(page: Page, from: [number, number], to: [number, number]) {
  await page.mouse.move(...from);
  await page.mouse.down();
  await page.mouse.move(...to, { steps: 8 });
  await page.mouse.up();
}

const block = (page: Page, id: string) => page.locator(`.time-block[data-task-id="${id}"]`);

async function blockBox(page: Page, id: string) {
  return (await block(page, id).boundingBox())!;
}

describe("drawing a block", () => {
  it("draws 09:00 to 10:30 and adds a task there from the popover", async () => {
    app = await openToday([]);
    const { page } = app;
    const grid = await gridAt(page);
    await drag(page, [grid.x, grid.y(540) + 1], [grid.x, grid.y(630)]);

    const popover = page.getByRole("dialog", { name: "Add task" });
    await popover.waitFor();
    expect(await page.locator("[data-block-preview]").textContent()).toBe("09:00-10:30");
    expect(await popover.locator(".qa-chip-label").first().textContent()).toBe("Today 09:00-10:30");
    const name = popover.getByRole("textbox", { name: "Task name" });
    expect(await name.evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await popover.getByRole("button", { name: "Add task" }).isDisabled()).toBe(true);
    await name.fill("plan the trip");
    await name.press("Enter");

    await page.locator('.time-block[aria-label="plan the trip, 09:00-10:30"]').waitFor();
    expect(await popover.count()).toBe(0);
    expect(await page.locator("[data-block-preview]").count()).toBe(0);
    expect(await page.locator(".today-summary").textContent()).toBe("1 task · 1h 30m");
  });

  it("treats a 3 px movement on a block as a click that opens it, not a drag", async () => {
    app = await openToday([{ id: "a", title: "standup", due: due(TODAY, "09:00", "10:00") }]);
    const { page } = app;
    await page.locator(".plan-toggle").click();
    const grid = await gridAt(page);
    const box = await blockBox(page, "a");
    const at: [number, number] = [box.x + box.width / 2, box.y + box.height / 2];
    await drag(page, at, [at[0], at[1] + 3]);

    await expect.poll(() => block(page, "a").getAttribute("class")).toContain("selected");
    expect(await storedDue("a")).toEqual(due(TODAY, "09:00", "10:00"));
    expect(grid.y(540)).toBeCloseTo(box.y, 0);
  });

  it("commits nothing and closes no dialog when Escape ends a drag", async () => {
    app = await openToday([{ id: "a", title: "standup", due: due(TODAY, "09:00", "10:00") }]);
    const { page } = app;
    await gridAt(page);
    const box = await blockBox(page, "a");
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + 120, { steps: 6 });
    expect(await page.evaluate(() => document.body.classList.contains("timeline-dragging"))).toBe(
      true,
    );
    await page.keyboard.press("Escape");
    await page.mouse.up();

    expect(await page.evaluate(() => document.body.classList.contains("timeline-dragging"))).toBe(
      false,
    );
    expect((await blockBox(page, "a")).y).toBeCloseTo(box.y, 0);
    expect(await storedDue("a")).toEqual(due(TODAY, "09:00", "10:00"));

    // The same on empty grid: no block is drawn and no popover opens.
    const grid = await gridAt(page);
    await page.mouse.move(grid.x, grid.y(840));
    await page.mouse.down();
    await page.mouse.move(grid.x, grid.y(900), { steps: 4 });
    await page.keyboard.press("Escape");
    await page.mouse.up();
    expect(await page.getByRole("dialog").count()).toBe(0);
  });

  it("flips the popover above a block drawn near the window's bottom", async () => {
    app = await openToday([], { height: 640 });
    const { page } = app;
    const grid = await gridAt(page);
    const viewport = page.viewportSize()!;
    // The last quarter hour still inside the window.
    const bottomMinute = Math.floor(((viewport.height - 20 - grid.y(0)) / HOUR_PX) * 4) * 15;
    await drag(page, [grid.x, grid.y(bottomMinute - 45)], [grid.x, grid.y(bottomMinute)]);
    const popover = page.getByRole("dialog", { name: "Add task" });
    await popover.waitFor();
    await page.waitForFunction(
      () => (document.querySelector(".block-popover") as HTMLElement).style.visibility !== "hidden",
    );
    const preview = (await page.locator("[data-block-preview]").boundingBox())!;
    const card = (await popover.boundingBox())!;
    expect(card.y + card.height).toBeLessThanOrEqual(preview.y - 5);
    expect(card.x).toBeCloseTo(preview.x + 12, 0);
    expect(card.width).toBeLessThanOrEqual(470);

    mkdirSync("artifacts", { recursive: true });
    await page.screenshot({ path: "artifacts/today-popover.png" });
    // A press outside closes it and drops the drawn block.
    await page.locator(".today-header").click();
    expect(await popover.count()).toBe(0);
    expect(await page.locator("[data-block-preview]").count()).toBe(0);
  });
});

describe("moving and resizing", () => {
  const standup = { id: "a", title: "standup", due: due(TODAY, "09:00", "10:00") };

  it("moves a block by 1 h 15 min, keeping its length", async () => {
    app = await openToday([standup]);
    const { page } = app;
    await gridAt(page);
    const box = await blockBox(page, "a");
    const at: [number, number] = [box.x + box.width / 2, box.y + box.height / 2];
    await drag(page, at, [at[0], at[1] + (75 / 60) * HOUR_PX]);
    await expect.poll(() => storedDue("a")).toEqual(due(TODAY, "10:15", "11:15"));
    await page.locator('.time-block[aria-label="standup, 10:15-11:15"]').waitFor();
  });

  it.each([
    // handle, pointer movement in minutes, stored span
    ["top", 200, ["09:45", "10:00"]],
    ["top", -60, ["08:00", "10:00"]],
    ["bottom", -200, ["09:00", "09:15"]],
    ["bottom", 45, ["09:00", "10:45"]],
  ] as const)("drags the %s edge by %d min to %o", async (edge, minutes, [start, end]) => {
    app = await openToday([standup]);
    const { page } = app;
    await gridAt(page);
    const box = await blockBox(page, "a");
    const y = edge === "top" ? box.y + 2 : box.y + box.height - 2;
    await drag(
      page,
      [box.x + box.width / 2, y],
      [box.x + box.width / 2, y + (minutes / 60) * HOUR_PX],
    );
    await expect.poll(() => storedDue("a")).toEqual(due(TODAY, start, end));
  });

  it("stores an end at the grid's bottom as 23:59 and draws the block to the bottom", async () => {
    app = await openToday([{ id: "late", title: "late", due: due(TODAY, "22:00", "23:00") }]);
    const { page } = app;
    await page.locator(".timeline").evaluate((timeline) => {
      timeline.scrollTop = timeline.scrollHeight;
    });
    const box = await blockBox(page, "late");
    const y = box.y + box.height - 2;
    await drag(page, [box.x + box.width / 2, y], [box.x + box.width / 2, y + 3 * HOUR_PX]);
    await expect.poll(() => storedDue("late")).toEqual(due(TODAY, "22:00", "23:59"));
    await page.locator('.time-block[aria-label="late, 22:00-23:59"]').waitFor();
    // Both edges read at once: the timeline may still be settling its scroll.
    const gap = await page.evaluate(() => {
      const grid = document.querySelector(".day-grid")!.getBoundingClientRect();
      const late = document.querySelector('.time-block[data-task-id="late"]')!;
      return grid.bottom - late.getBoundingClientRect().bottom;
    });
    expect(gap).toBeCloseTo(0, 0);
  });
});

describe("dragging from the plan", () => {
  const overdue = { id: "old", title: "file taxes", due: due("2025-06-01", null) };

  it("gives a plan row dropped on the grid today's date and an hour there", async () => {
    app = await openToday([overdue]);
    const { page } = app;
    const grid = await gridAt(page);
    const row = (await page.locator('.plan-row[data-task-id="old"]').boundingBox())!;
    await page.mouse.move(row.x + 60, row.y + row.height / 2);
    await page.mouse.down();
    await page.mouse.move(grid.x, grid.y(14 * 60 + 5), { steps: 10 });
    expect(await page.locator("[data-block-preview]").textContent()).toBe("file taxes14:00-15:00");
    const label = page.locator(".plan-drag-label");
    expect(await label.getAttribute("class")).toBe("plan-drag-label");
    await page.mouse.up();
    await expect.poll(() => storedDue("old")).toEqual(due(TODAY, "14:00", "15:00"));
  });

  it("changes nothing when the row is dropped outside the grid, and shows the label invalid", async () => {
    app = await openToday([overdue]);
    const { page } = app;
    const row = (await page.locator('.plan-row[data-task-id="old"]').boundingBox())!;
    const header = (await page.locator(".today-header").boundingBox())!;
    await page.mouse.move(row.x + 60, row.y + row.height / 2);
    await page.mouse.down();
    await page.mouse.move(header.x + 200, header.y + header.height / 2, { steps: 10 });
    expect(await page.locator(".plan-drag-label").getAttribute("class")).toBe(
      "plan-drag-label invalid",
    );
    expect(await page.locator("[data-block-preview]").count()).toBe(0);
    await page.mouse.up();
    await page.waitForTimeout(300);
    expect(await storedDue("old")).toEqual(due("2025-06-01", null));
    expect(await page.getByRole("dialog").count()).toBe(0);
  });
});

describe("layout and keys", () => {
  it("shares the width between overlapping blocks and gives a later one the full width", async () => {
    app = await openToday([
      { id: "a", title: "a", due: due(TODAY, "09:00", "10:00") },
      { id: "b", title: "b", due: due(TODAY, "09:30", "10:30") },
      { id: "c", title: "c", due: due(TODAY, "10:30", "11:00") },
    ]);
    const { page } = app;
    await gridAt(page);
    const grid = (await page.locator(".day-grid").boundingBox())!;
    const [a, b, c] = [
      await blockBox(page, "a"),
      await blockBox(page, "b"),
      await blockBox(page, "c"),
    ];
    expect(a.width).toBeCloseTo(grid.width / 2, 0);
    expect(b.width).toBeCloseTo(grid.width / 2, 0);
    expect(b.x).toBeCloseTo(grid.x + grid.width / 2, 0);
    expect(c.width).toBeCloseTo(grid.width, 0);
    expect(c.y - a.y).toBeCloseTo(1.5 * HOUR_PX, 0);
  });

  it("moves j/k through the plan, or through all-day then timed tasks with the plan closed", async () => {
    app = await openToday([
      { id: "old", title: "overdue one", due: due("2025-06-01", null) },
      { id: "all", title: "all day", due: due(TODAY, null) },
      { id: "timed", title: "timed", due: due(TODAY, "09:00") },
    ]);
    const { page } = app;
    const selected = () => page.locator(".selected").first().getAttribute("data-task-id");
    expect(await selected()).toBe("old");
    await page.keyboard.press("j");
    expect(await selected()).toBe("all");

    await page.locator(".plan-toggle").click();
    await page.locator("body").click({ position: { x: 600, y: 20 } });
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.planPanelOpen"))).toBe(
      "closed",
    );
    await page.keyboard.press("k");
    expect(await selected()).toBe("all");
    await page.keyboard.press("j");
    await page.keyboard.press("j");
    expect(await selected()).toBe("timed");
    await page.keyboard.press("x");
    await expect.poll(async () => (await storedTitles()).length).toBe(3);
    await page.locator('.time-block[data-task-id="timed"]').waitFor({ state: "detached" });
  });

  it("scrolls a block reached by the keys into view", async () => {
    app = await openToday(
      [
        { id: "early", title: "early", due: due(TODAY, "07:30", "08:00") },
        { id: "late", title: "late", due: due(TODAY, "21:00", "22:00") },
      ],
      { height: 600 },
    );
    const { page } = app;
    await page.locator(".plan-toggle").click();
    await page.locator(".today-header").click();
    const inView = () =>
      page.evaluate(() => {
        const timeline = document.querySelector(".timeline")!.getBoundingClientRect();
        const late = document.querySelector('.time-block[data-task-id="late"]');
        const box = late?.getBoundingClientRect();
        return box !== undefined && box.top >= timeline.top && box.bottom <= timeline.bottom;
      });
    expect(await inView()).toBe(false);
    await page.keyboard.press("j");
    await expect.poll(inView).toBe(true);
    expect(await block(page, "late").getAttribute("class")).toContain("selected");
  });

  it("opens the popover with q and from the sidebar's Add task, dating the task today", async () => {
    app = await openToday([]);
    const { page } = app;
    await page.keyboard.press("q");
    const popover = page.getByRole("dialog", { name: "Add task" });
    await popover.waitFor();
    await page.keyboard.type("call the bank");
    await page.keyboard.press("Enter");
    await popover.waitFor({ state: "detached" });
    await page.locator(".all-day-chip", { hasText: "call the bank" }).waitFor();

    await page.locator(".add-task-button").click();
    await popover.waitFor();
    await page.keyboard.press("Escape");
    await popover.waitFor({ state: "detached" });
  });
});

describe("Enter on an item", () => {
  const tasks = [
    { id: "timed", title: "standup", due: due(TODAY, "09:00", "10:00") },
    { id: "allday", title: "water the plants", due: due(TODAY, null) },
  ];

  it.each([
    ["a block", '.time-block[data-task-id="timed"]', "timed"],
    ["an all-day chip", '.all-day-chip[data-task-id="allday"]', "allday"],
    ["a plan row", '.plan-row[data-task-id="allday"]', "allday"],
  ])("on %s opens the task; on its check button completes it", async (_, selector, id) => {
    app = await openToday(tasks);
    const { page } = app;
    await page.locator(selector).focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: "Edit task" });
    await dialog.waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });

    await page.locator(selector).locator("button.check").focus();
    await page.keyboard.press("Enter");
    await expect
      .poll(
        async () => (await storedState(app!.host.bridge.invoke)).tasks.get(id)?.completedAt ?? null,
      )
      .not.toBeNull();
    expect(await dialog.count()).toBe(0);
  });
});

describe("the plan", () => {
  it("keeps its group heads and empty lines on one line each in the narrowest window", async () => {
    // The smallest window at the largest text size: 640 × 420 at 125 %.
    app = await openToday([], { width: 512, height: 336 });
    const plan = app.page.getByRole("complementary", { name: "Plan" });
    await plan.locator(".plan-empty").first().waitFor();
    const spilling = await plan.locator(".plan-group-head, .plan-empty").evaluateAll((all) =>
      // A pixel of the line's height may pass the box; a second line would not.
      all.filter((box) => box.scrollHeight > box.clientHeight + 2).map((box) => box.textContent),
    );
    expect(spilling).toEqual([]);
  });

  it("collapses groups into storage and narrows to a project and its sub-projects", async () => {
    app = await openToday(
      [
        { id: "old", title: "old", due: due("2025-06-01", null), projectId: "home" },
        { id: "all", title: "all", due: due(TODAY, null), projectId: "hiring" },
        { id: "loose", title: "loose", due: due(TODAY, null) },
        { id: "timed", title: "timed", due: due(TODAY, "09:00", "09:45"), projectId: "work" },
      ],
      {
        projects: [
          { id: "work", name: "Work" },
          { id: "hiring", name: "Hiring", parentId: "work" },
          { id: "home", name: "Home" },
        ],
      },
    );
    const { page } = app;
    const plan = page.getByRole("complementary", { name: "Plan" });
    const rows = () =>
      plan
        .locator(".plan-row")
        .evaluateAll((all) => all.map((row) => (row as HTMLElement).dataset.taskId));
    const toggle = page.locator(".plan-toggle");
    expect(await toggle.textContent()).toBe("Plan: 4");

    const overdue = plan.getByRole("button", { name: /^Overdue/ });
    await overdue.click();
    expect(await overdue.getAttribute("aria-expanded")).toBe("false");
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.collapsedPlanGroups"))).toBe(
      '["overdue"]',
    );
    expect(await rows()).toEqual(["all", "loose", "timed"]);
    // The keys skip the collapsed group.
    await page.locator(".today-header").click();
    expect(await plan.locator(".plan-row.selected").getAttribute("data-task-id")).toBe("all");

    await plan.getByRole("button", { name: "Filter by project" }).click();
    await page.getByRole("menuitemradio", { name: "Work" }).click();
    expect(await rows()).toEqual(["all", "timed"]);
    expect(await toggle.textContent()).toBe("Plan: 2");
    // The timeline and the summary keep the whole day.
    expect(await page.locator(".today-summary").textContent()).toBe("4 tasks · 45m");
    expect(await page.locator(".all-day-chip").count()).toBe(2);

    await page.reload();
    await page.locator('main.main[aria-busy="false"]').waitFor();
    expect(await plan.getByRole("button", { name: /^Overdue/ }).getAttribute("aria-expanded")).toBe(
      "false",
    );
    expect(await page.locator(".plan-toggle").textContent()).toBe("Plan: 4");
  });
});

describe("the add popover", () => {
  it("files the task in the chosen project with the chosen priority, whatever the text tags", async () => {
    app = await openToday([], {
      projects: [
        { id: "work", name: "Work" },
        { id: "home", name: "Home" },
      ],
    });
    const { page } = app;
    await page.keyboard.press("q");
    const popover = page.getByRole("dialog", { name: "Add task" });
    await popover.waitFor();
    expect(await popover.locator(".qa-chip-label").allTextContents()).toEqual([
      "Today",
      "Priority",
      "Inbox",
    ]);
    await popover.getByRole("textbox", { name: "Task name" }).fill("call the plumber #Work");
    await popover.getByRole("button", { name: "Priority" }).click();
    await page.getByRole("menuitemradio", { name: "P2" }).click();
    await popover.getByRole("button", { name: "Project" }).click();
    await page.getByRole("menuitemradio", { name: "Home" }).click();
    await popover.getByRole("button", { name: "Add task" }).click();
    await popover.waitFor({ state: "detached" });

    const [task] = (await storedState(app.host.bridge.invoke)).tasks.values();
    expect([task.title, task.projectId, task.priority, task.due]).toEqual([
      "call the plumber",
      "home",
      2,
      due(TODAY, null),
    ]);
  });

  it("adds one task when Enter is pressed twice before it closes", async () => {
    app = await openToday([]);
    const { page } = app;
    await page.keyboard.press("q");
    const popover = page.getByRole("dialog", { name: "Add task" });
    await popover.waitFor();
    await page.keyboard.type("water the plants");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await popover.waitFor({ state: "detached" });
    await page.keyboard.press("q");
    await popover.waitFor();
    await page.keyboard.type("feed the cat");
    await popover.evaluate((form) => {
      (form as HTMLFormElement).requestSubmit();
      (form as HTMLFormElement).requestSubmit();
    });
    await popover.waitFor({ state: "detached" });
    expect((await storedTitles()).sort()).toEqual(["feed the cat", "water the plants"]);
  });

  it("closes on Escape only once an open menu has closed, and when the window resizes", async () => {
    app = await openToday([]);
    const { page } = app;
    await page.keyboard.press("q");
    const popover = page.getByRole("dialog", { name: "Add task" });
    await popover.waitFor();
    await popover.getByRole("button", { name: "Priority" }).click();
    await page.getByRole("menu").waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("menu").waitFor({ state: "detached" });
    expect(await popover.count()).toBe(1);
    await page.keyboard.press("Escape");
    await popover.waitFor({ state: "detached" });

    await page.keyboard.press("q");
    await popover.waitFor();
    await page.setViewportSize({ width: 1100, height: 760 });
    await popover.waitFor({ state: "detached" });
  });
});

describe("how Today looks", () => {
  it.each(["light", "dark"] as const)("in %s", async (scheme) => {
    app = await openApp({
      now: new Date(2025, 5, 10, 11, 20),
      width: 1200,
      height: 800,
      colorScheme: scheme,
      seed: {
        projects: [{ id: "work", name: "Work", color: "blue" }],
        tasks: [
          { id: "a", title: "Standup", projectId: "work", due: due(TODAY, "09:00", "09:30") },
          { id: "b", title: "Design review", due: due(TODAY, "10:00", "11:30"), priority: 2 },
          { id: "c", title: "Reply to Sam", due: due(TODAY, "10:30") },
          { id: "d", title: "Lunch", due: due(TODAY, "12:30", "13:15") },
          { id: "e", title: "Water the plants", due: due(TODAY, null) },
          { id: "f", title: "Renew passport", due: due("2025-06-02", null), priority: 1 },
        ],
      },
    });
    mkdirSync("artifacts", { recursive: true });
    await app.page.screenshot({ path: `artifacts/today-${scheme}.png` });
    await app.page.setViewportSize({ width: 700, height: 500 });
    await app.page.screenshot({ path: `artifacts/today-${scheme}-small.png` });
    expect(await app.page.locator(".today-summary").textContent()).toBe("6 tasks · 2h 45m");
    expect(await app.page.locator(".plan-toggle").textContent()).toBe("Plan: 6");
  });
});

describe("opening on Today", () => {
  it("paints the frame first with the current time a third down and the blocks there", async () => {
    app = await openToday([{ id: "soon", title: "soon", due: due(TODAY, "08:00", "09:00") }]);
    const { page } = app;
    await page.addInitScript(() => {
      // Frames counted at their animation frames; once the frame shows, a resize
      // observer of its own, called after the view's own, reads what the next paint shows.
      const frames: boolean[] = [];
      const painted: { frame: number; nowAt: number; block: boolean }[] = [];
      Object.assign(window, { frames_: frames, painted_: painted });
      const look = () => {
        frames.push(document.querySelector(".app:not(.skeleton)")?.checkVisibility() ?? false);
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
      const shown = new MutationObserver(() => {
        const timeline = document.querySelector(".timeline");
        if (!timeline?.checkVisibility()) return;
        shown.disconnect();
        new ResizeObserver(() => {
          const now = document.querySelector(".now-line")!.getBoundingClientRect().top;
          const top = timeline.getBoundingClientRect().top + timeline.clientTop;
          painted.push({
            frame: frames.length - 1,
            nowAt: (now - top) / timeline.clientHeight,
            block: document.querySelector(".time-block")?.checkVisibility() ?? false,
          });
        }).observe(timeline);
      });
      shown.observe(document, { childList: true, subtree: true, attributes: true });
    });
    await page.reload();
    await waitForReady(page);
    const read = () =>
      page.evaluate(() => {
        const { frames_, painted_ } = window as never as {
          frames_: boolean[];
          painted_: { frame: number; nowAt: number; block: boolean }[];
        };
        return { first: frames_.indexOf(true), painted: painted_[0] };
      });
    await expect.poll(async () => (await read()).painted).toBeDefined();
    const { first, painted } = await read();
    // Read no later than the first frame the animation frames saw the view in.
    expect(painted!.frame).toBeLessThanOrEqual(first);
    expect(painted).toMatchObject({ nowAt: expect.closeTo(0.35, 2), block: true });
  });
});
