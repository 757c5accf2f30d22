// Quick add says what it understood while you type: the phrases marked in the
// line, the chips showing the date, priority and project the task will get,
// and what submit stores is what the chips showed.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";
import { changeLog } from "../support/storedState";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

// Wednesday 15 January 2025, 10:00 local time.
const NOW = new Date(2025, 0, 15, 10, 0);
const SEED = { projects: [{ id: "home", name: "Home" }] };

const marks = (page: Page) =>
  page
    .locator(".phrase")
    .evaluateAll((found) =>
      found.map((mark) => [mark.getAttribute("data-kind"), mark.textContent]),
    );
const chip = (page: Page, name: string) =>
  page.getByRole("button", { name, exact: true }).locator(".qa-chip-label");
const dateChip = (page: Page) => page.locator(".qa-due .qa-chip-label");

describe("the live preview", () => {
  it("marks the phrases and fills the chips as the line is typed, and submit stores the same", async () => {
    app = await openApp({ seed: SEED, now: NOW });
    const { page, host } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    const input = page.getByRole("textbox", { name: "Task name" });
    await input.click();

    await input.pressSequentially("pay rent on the 1s");
    expect(await marks(page)).toEqual([]);
    expect(await dateChip(page).textContent()).toBe("Date");

    await input.pressSequentially("t every month p1 #hom");
    expect(await marks(page)).toEqual([
      ["date", "on the 1st"],
      ["recurrence", "every month"],
      ["priority", "p1"],
    ]);
    expect(await chip(page, "Priority").textContent()).toBe("P1");
    expect(await chip(page, "Project").textContent()).toBe("Inbox");

    await input.pressSequentially("e");
    expect((await marks(page)).at(-1)).toEqual(["project", "#home"]);
    expect(await chip(page, "Project").textContent()).toBe("Home");
    const shownDate = await dateChip(page).textContent();
    expect(shownDate).not.toBe("Date");

    await mkdirSync("build/answers-shots", { recursive: true });
    await page.screenshot({ path: "build/answers-shots/preview-light.png" });

    await input.press("Enter");
    await page.waitForFunction(
      () => (document.querySelector(".qa-input") as HTMLInputElement | null)?.value === "",
    );
    const log = await changeLog(host.bridge.invoke);
    const stored = new Map(
      (await log.all()).filter((c) => c.entity === "task").map((c) => [c.field, c.value]),
    );
    expect(stored.get("title")).toBe("pay rent");
    expect(stored.get("priority")).toBe(1);
    expect(stored.get("projectId")).toBe("home");
    expect(stored.get("due")).toEqual({
      date: "2025-02-01",
      time: null,
      recurrence: { unit: "month", interval: 1, dayOfMonth: 1, fromCompletion: false },
    });
    // The toast says where the task went, with a way there.
    expect(await page.locator(".toast-text").textContent()).toBe("Added to Home");
    await page.getByRole("button", { name: "Open Home" }).click();
    expect(await page.locator(".view-title").textContent()).toBe("Home");
    expect(await page.locator("li.task .task-title").allTextContents()).toEqual(["pay rent"]);
  });

  it("marks the phrases of a section's add field too", async () => {
    app = await openApp({
      seed: { ...SEED, sections: [{ id: "s1", name: "Errands", projectId: "home" }] },
      now: NOW,
      colorScheme: "dark",
    });
    const { page } = app;
    await page.getByRole("button", { name: "Home", exact: true }).first().click();
    await page.getByRole("button", { name: "Add task" }).last().click();
    const field = page.getByRole("textbox", { name: "Add task to Errands" });
    await field.pressSequentially("post parcel next friday noon");
    expect(await marks(page)).toEqual([
      ["date", "next friday"],
      ["time", "noon"],
    ]);
    await page.screenshot({ path: "build/answers-shots/preview-section-dark.png" });
  });

  it("marks the phrases in Today's add popover", async () => {
    app = await openApp({ seed: SEED, now: NOW });
    const { page } = app;
    await page.keyboard.press("q");
    const field = page.getByRole("textbox", { name: "Task name" });
    await field.waitFor();
    await field.pressSequentially("call mom in 3 days at noon p2");
    expect(await marks(page)).toEqual([
      ["date", "in 3 days"],
      ["time", "at noon"],
      ["priority", "p2"],
    ]);
  });
});
