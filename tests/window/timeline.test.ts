// Upcoming and Today in the real app window: a task added on a day of next
// week, and a block drawn on the timeline with the X server's own pointer
// (xdotool), since the driver's pointer actions do not reach the page as
// pointer events here.
import { mkdirSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Task } from "../../ui/domain/entities";
import { storedState, withDatabase } from "../support/storedState";
import { startReadyApp, type AppSession } from "./appDriver";
import { pageOrigin, xdotool } from "./pointer";

let session: AppSession;

beforeAll(async () => {
  session = await startReadyApp();
});

afterAll(async () => {
  await session?.close();
});

async function storedTasks(): Promise<Task[]> {
  return [...(await withDatabase(session.dbPath, storedState)).tasks.values()];
}

function dayKey(offset: number): string {
  const now = new Date();
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

describe("Upcoming and Today in the app window", () => {
  it("adds a task on a day of next week and shows it in that day's section", async () => {
    const { browser } = session;
    await browser.$("button.nav-item*=Upcoming").click();
    await browser.$('button[aria-label="Next week"]').click();
    const day = dayKey(7);
    const section = browser.$(`section[data-day="${day}"]`);
    await section.$("button.add-row").click();
    const field = section.$("input.inline-add");
    await field.waitForExist();
    await field.setValue("dentist 3pm");
    await browser.keys("Enter");
    await section.$(".task-title=dentist").waitForExist();

    const dentist = (await storedTasks()).find((task) => task.title === "dentist");
    expect(dentist?.due).toEqual({ date: day, time: "15:00", recurrence: null });
  });

  it("draws a block from 09:00 to 10:30 with the real pointer and adds a task there", async () => {
    const { browser } = session;
    await browser.$("button.nav-item*=Today").click();
    await browser.$(".day-grid").waitForExist();
    await browser.execute(() => {
      (document.querySelector(".timeline") as HTMLElement).scrollTop = 8 * 56;
    });
    const origin = await pageOrigin(browser, { x: 601, y: 401 });
    const grid = await browser.execute(() => {
      const box = document.querySelector(".day-grid")!.getBoundingClientRect();
      return { x: box.left + box.width * 0.6, top: box.top };
    });
    const x = Math.round(origin.x + grid.x);
    const y = (minute: number) => Math.round(origin.y + grid.top + (minute / 60) * 56);

    xdotool("mousemove", x, y(540) + 1);
    await pause(50);
    xdotool("mousedown", 1);
    for (let step = 1; step <= 8; step++) {
      xdotool("mousemove", x, y(540 + (step * 90) / 8));
      await pause(30);
    }
    xdotool("mouseup", 1);

    const popover = browser.$('[role="dialog"][aria-label="Add task"]');
    await popover.waitForExist();
    expect(await browser.$("[data-block-preview]").getProperty("textContent")).toBe("09:00-10:30");
    await browser.waitUntil(async () =>
      browser.execute(() => document.activeElement?.getAttribute("aria-label") === "Task name"),
    );
    await popover.$('input[aria-label="Task name"]').setValue("plan the trip");
    await browser.keys("Enter");
    await browser.$('.time-block[aria-label="plan the trip, 09:00-10:30"]').waitForExist();

    mkdirSync("artifacts", { recursive: true });
    await browser.saveScreenshot("artifacts/window-today.png");
    const trip = (await storedTasks()).find((task) => task.title === "plan the trip");
    expect(trip?.due).toEqual({
      date: dayKey(0),
      time: "09:00",
      endTime: "10:30",
      recurrence: null,
    });
  });
});
