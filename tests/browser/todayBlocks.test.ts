// What a Today block shows in the width its column leaves: title and time,
// the title alone, or only its check with the title on hover, following the
// grid as the plan panel opens and closes.
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

const TODAY = "2025-06-10";
const NOW = new Date(2025, 5, 10, 7, 0);

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

/** `count` tasks over the same hour, so that each gets a column of its own. */
const overlapping = (count: number) =>
  Array.from({ length: count }, (_, i) => ({
    id: `t${i}`,
    title: `Quarterly review ${i}`,
    due: { date: TODAY, time: "09:00", endTime: "10:00", recurrence: null },
  }));

async function firstBlock(page: Page) {
  const block = page.locator('.time-block[data-task-id="t0"]');
  await block.waitFor();
  return block.evaluate((element) => ({
    width: element.getBoundingClientRect().width,
    title: element.querySelector(".block-title")?.textContent ?? null,
    time: element.querySelector(".block-time")?.textContent ?? null,
    tooltip: element.getAttribute("title"),
    label: element.getAttribute("aria-label"),
  }));
}

it.each([
  // tasks in the hour, plan open, widths the block falls between, title, time, tooltip
  [1, true, [400, 700], "Quarterly review 0", "09:00-10:00", null],
  [8, true, [56, 72], "Quarterly review 0", null, null],
  [8, false, [72, 200], "Quarterly review 0", "09:00-10:00", null],
  [12, true, [20, 56], null, null, "Quarterly review 0"],
  [12, false, [56, 72], "Quarterly review 0", null, null],
] as const)(
  "with %d tasks in the hour and the plan open: %s, a block %o px wide shows %s, %s, tooltip %s",
  async (count, planOpen, [narrowest, widest], title, time, tooltip) => {
    app = await openApp({
      now: NOW,
      width: 1200,
      height: 800,
      seed: { tasks: overlapping(count) },
    });
    const { page } = app;
    if (!planOpen) await page.getByRole("button", { name: /^Plan:/ }).click();
    await expect.poll(async () => (await firstBlock(page)).time === time).toBe(true);
    const shown = await firstBlock(page);
    expect(shown.width).toBeGreaterThanOrEqual(narrowest);
    expect(shown.width).toBeLessThan(widest);
    expect(shown).toMatchObject({ title, time, tooltip });
    // Whatever shows, the block is named in full.
    expect(shown.label).toBe("Quarterly review 0, 09:00-10:00");
  },
);
