// Upcoming in a real browser: the day range and its Sunday rule, the week
// buttons and strip, the per-day add field, and what is left out.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import type { DueValue } from "../../ui/dates/types";
import type { Task } from "../../ui/domain/entities";
import type { Seed } from "../../ui/domain/testing/states";
import { openApp, type AppPage } from "../support/browser";
import { storedState } from "../support/storedState";

/** A Sunday: the first week of the range ends today. */
const SUNDAY = new Date(2025, 0, 12, 9, 0);
/** A Wednesday, for the rule that no jump lands before today. */
const WEDNESDAY = new Date(2025, 0, 15, 9, 0);

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const due = (date: string, time: string | null = null): DueValue => ({
  date,
  time,
  recurrence: null,
});

async function openUpcoming(now: Date, tasks: NonNullable<Seed["tasks"]> = [], scheme?: "dark") {
  app = await openApp({ now, width: 1000, height: 700, colorScheme: scheme, seed: { tasks } });
  await app.page
    .locator(".sidebar")
    .getByRole("button", { name: /^Upcoming/ })
    .click();
  await app.page.locator(".upcoming-view").waitFor();
  return app.page;
}

async function storedTasks(): Promise<Task[]> {
  return [...(await storedState(app!.host.bridge.invoke)).tasks.values()];
}

const days = (page: Page) =>
  page
    .locator("section.up-day")
    .evaluateAll((sections) => sections.map((section) => (section as HTMLElement).dataset.day));

const stripLabels = (page: Page) =>
  page
    .getByRole("group", { name: "Week days" })
    .getByRole("button")
    .evaluateAll((buttons) => buttons.map((button) => button.getAttribute("aria-label")));

const pressed = (page: Page) =>
  page
    .getByRole("group", { name: "Week days" })
    .locator('[aria-pressed="true"]')
    .getAttribute("aria-label");

describe("the day range", () => {
  it("runs 28 days from a Sunday and stretches to the Sunday of a fifth week", async () => {
    const page = await openUpcoming(SUNDAY);
    let shown = await days(page);
    expect(shown).toHaveLength(28);
    expect([shown[0], shown.at(-1)]).toEqual(["2025-01-12", "2025-02-08"]);
    expect(await stripLabels(page)).toEqual([
      "Monday 6, January 2025",
      "Tuesday 7, January 2025",
      "Wednesday 8, January 2025",
      "Thursday 9, January 2025",
      "Friday 10, January 2025",
      "Saturday 11, January 2025",
      "Sunday 12, January 2025",
    ]);
    const todayButton = page.getByRole("button", { name: "Sunday 12, January 2025" });
    expect(await todayButton.getAttribute("aria-current")).toBe("date");
    expect(await todayButton.getAttribute("class")).toBe("up-strip-day today anchor");

    const next = page.getByRole("button", { name: "Next week" });
    for (let week = 0; week < 4; week++) await next.click();
    shown = await days(page);
    expect(shown).toHaveLength(29);
    expect(shown.at(-1)).toBe("2025-02-09");
    expect(await pressed(page)).toBe("Sunday 9, February 2025");
    expect(await page.getByRole("button", { name: "Jump to month" }).textContent()).toBe(
      "February 2025",
    );
    // Every day has its heading and its add row, tasks or not.
    const last = page.locator('section.up-day[data-day="2025-02-09"]');
    expect(await last.getAttribute("class")).toBe("up-day empty-day");
    expect(await last.getAttribute("aria-label")).toBe("9 Feb, Sunday");
    expect(await last.locator(".up-day-heading").textContent()).toBe("9 Feb·Sunday");
    expect(await last.getByRole("button", { name: "Add task" }).count()).toBe(1);
  });

  it("lists today's and later tasks under their days, never an overdue one", async () => {
    const page = await openUpcoming(SUNDAY, [
      { id: "late", title: "late one", due: due("2025-01-10") },
      { id: "now", title: "today's", due: due("2025-01-12", "10:00") },
      { id: "soon", title: "tomorrow's", due: due("2025-01-13") },
      { id: "far", title: "past the range", due: due("2025-03-20") },
      {
        id: "done",
        title: "done",
        due: due("2025-01-14"),
        completedAt: "2025-01-11T10:00:00.000Z",
      },
    ]);
    const titles = (day: string) =>
      page.locator(`section.up-day[data-day="${day}"] .task-title`).allTextContents();
    expect(await titles("2025-01-12")).toEqual(["today's"]);
    expect(await titles("2025-01-13")).toEqual(["tomorrow's"]);
    expect(await titles("2025-01-14")).toEqual([]);
    expect(await page.getByText("late one").count()).toBe(0);
    expect(await page.getByText("past the range").count()).toBe(0);
    expect(await page.locator(".view-subtitle").textContent()).toBe("2 tasks");
    expect(
      await page.locator('section.up-day[data-day="2025-01-13"] .up-day-heading').textContent(),
    ).toBe("13 Jan·Tomorrow·Monday");
    // j moves on from today's row to tomorrow's: rows are numbered across days.
    await page.keyboard.press("j");
    expect(await page.locator(".task.selected").getAttribute("data-task-id")).toBe("soon");
  });
});

describe("jumping", () => {
  it("keeps Previous week off in the current week and never jumps before today", async () => {
    const page = await openUpcoming(WEDNESDAY);
    const previous = page.getByRole("button", { name: "Previous week" });
    expect(await previous.isDisabled()).toBe(true);
    await page.getByRole("button", { name: "Next week" }).click();
    expect(await pressed(page)).toBe("Wednesday 22, January 2025");
    // From Monday of next week, a week back would be before today: today it is.
    await page.getByRole("button", { name: "Monday 20, January 2025" }).click();
    expect(await previous.isDisabled()).toBe(false);
    await previous.click();
    expect(await pressed(page)).toBe("Wednesday 15, January 2025");
    expect(await previous.isDisabled()).toBe(true);
  });

  it("scrolls to a chosen day, and a past day in the strip goes back to today at the top", async () => {
    const page = await openUpcoming(WEDNESDAY);
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.getByRole("button", { name: "Next week" }).click();
    await page.getByRole("button", { name: "Friday 24, January 2025" }).click();
    const main = page.locator("main.main");
    await expect
      .poll(() =>
        page.locator('[data-day="2025-01-24"]').evaluate((day) => {
          const strip = document.querySelector(".up-strip")!.getBoundingClientRect();
          return Math.round(day.getBoundingClientRect().top - strip.bottom);
        }),
      )
      .toBeLessThan(40);
    expect(await main.evaluate((element) => element.scrollTop)).toBeGreaterThan(300);

    await page.getByRole("button", { name: "Previous week" }).click();
    await page.getByRole("button", { name: "Monday 13, January 2025" }).click();
    expect(await pressed(page)).toBe("Wednesday 15, January 2025");
    await expect.poll(() => main.evaluate((element) => element.scrollTop)).toBe(0);
  });

  it("scrolls again to the day already jumped to, after the user scrolled away", async () => {
    const page = await openUpcoming(WEDNESDAY);
    await page.emulateMedia({ reducedMotion: "reduce" });
    const main = page.locator("main.main");
    await page.getByRole("button", { name: "Next week" }).click();
    await page.getByRole("button", { name: "Friday 24, January 2025" }).click();
    await expect.poll(() => main.evaluate((element) => element.scrollTop)).toBeGreaterThan(300);
    await main.evaluate((element) => element.scrollTo({ top: 0 }));
    await page.getByRole("button", { name: "Friday 24, January 2025" }).click();
    await expect.poll(() => main.evaluate((element) => element.scrollTop)).toBeGreaterThan(300);

    await page.getByRole("group", { name: "Week" }).getByRole("button", { name: "Today" }).click();
    await expect.poll(() => main.evaluate((element) => element.scrollTop)).toBe(0);
    await main.evaluate((element) => element.scrollTo({ top: 200 }));
    await page.getByRole("group", { name: "Week" }).getByRole("button", { name: "Today" }).click();
    await expect.poll(() => main.evaluate((element) => element.scrollTop)).toBe(0);
  });
});

describe("adding on a day", () => {
  it.each([
    // typed, stored title, stored due
    ["dentist 3pm", "dentist", { date: "2025-01-20", time: "15:00", recurrence: null }],
    ["report tomorrow", "report", { date: "2025-01-20", time: null, recurrence: null }],
    ["water plants p2", "water plants", { date: "2025-01-20", time: null, recurrence: null }],
  ])("dates %o on 20 January", async (typed, title, stored) => {
    const page = await openUpcoming(SUNDAY);
    const day = page.locator('section.up-day[data-day="2025-01-20"]');
    await day.getByRole("button", { name: "Add task" }).click();
    const field = day.getByRole("textbox", { name: "Add task on 20 Jan" });
    expect(await field.getAttribute("placeholder")).toBe("Task name");
    await field.fill(typed);
    await field.press("Enter");
    await day.locator(".task-title", { hasText: title }).waitFor();
    // Kept open and emptied for the next one.
    expect(await field.inputValue()).toBe("");
    const task = (await storedTasks()).find((candidate) => candidate.title === title);
    expect(task?.due).toEqual(stored);
  });

  it("opens the anchor day's field with q and closes it when left empty", async () => {
    const page = await openUpcoming(SUNDAY);
    await page.getByRole("button", { name: "Next week" }).click();
    await page.keyboard.press("q");
    const field = page.getByRole("textbox", { name: "Add task on 19 Jan" });
    await expect.poll(() => field.evaluate((input) => input === document.activeElement)).toBe(true);
    await page.locator(".view-title").click();
    expect(await field.count()).toBe(0);

    // The sidebar's "Add task" does the same and stays in Upcoming.
    await page.locator(".add-task-button").click();
    await field.waitFor();
    expect(await page.locator(".upcoming-view").count()).toBe(1);
  });
});

describe("how Upcoming looks", () => {
  it.each(["light", "dark"] as const)("in %s", async (scheme) => {
    const page = await openUpcoming(
      WEDNESDAY,
      [
        { id: "a", title: "Renew passport", due: due("2025-01-15"), priority: 1 },
        { id: "b", title: "Dentist", due: due("2025-01-16", "15:00") },
        { id: "c", title: "Send the report", due: due("2025-01-16"), description: "Draft in docs" },
        { id: "d", title: "Pick up parcel", due: due("2025-01-18") },
      ],
      scheme === "dark" ? "dark" : undefined,
    );
    mkdirSync("artifacts", { recursive: true });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: `artifacts/upcoming-${scheme}.png` });
    await page.setViewportSize({ width: 700, height: 500 });
    await page.screenshot({ path: `artifacts/upcoming-${scheme}-small.png` });
    expect(await page.locator(".view-subtitle").textContent()).toBe("4 tasks");
  });
});
