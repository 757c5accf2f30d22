// At 700 × 500 nothing in any view reaches past the window's edges: what
// does not fit wraps, shrinks or scrolls inside its own area. At 512 × 336
// nothing scrolls sideways either.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";
import { openScreenApp, SCREEN_VIEWS, settle } from "../support/screenFixture";

/** Elements drawn past the window's left or right edge, and not clipped by an area inside it. */
function overflowing(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const width = window.innerWidth;
    const clippedInside = (element: Element) => {
      for (let parent = element.parentElement; parent; parent = parent.parentElement) {
        if (getComputedStyle(parent).overflowX === "visible") continue;
        const box = parent.getBoundingClientRect();
        if (box.left >= -1 && box.right <= width + 1) return true;
      }
      return false;
    };
    const describe = (element: Element) =>
      `${element.tagName.toLowerCase()}.${[...element.classList].join(".")} "${(element.textContent ?? "").trim().slice(0, 30)}"`;
    const found = [...document.body.querySelectorAll("*")].filter((element) => {
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return false;
      if (box.right <= width + 1 && box.left >= -1) return false;
      return !clippedInside(element);
    });
    const page = document.documentElement;
    const scrolls = page.scrollWidth > page.clientWidth ? [`page scrolls ${page.scrollWidth}`] : [];
    return [...scrolls, ...found.map(describe)];
  });
}

describe("at 700 × 500", () => {
  let app: AppPage;
  beforeAll(async () => {
    app = await openScreenApp({ width: 700, height: 500 });
  });
  afterAll(() => app?.close());

  for (const view of SCREEN_VIEWS) {
    it(`nothing in ${view.name} reaches past the window`, async () => {
      await view.show(app.page);
      await settle(app.page);
      expect(await overflowing(app.page)).toEqual([]);
    });
  }
});

/** Areas that scroll sideways: at the narrowest their content should wrap or shorten. */
function sidewaysScrolling(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    [...document.body.querySelectorAll("*")]
      .filter((element) => {
        const { overflowX } = getComputedStyle(element);
        return (
          (overflowX === "auto" || overflowX === "scroll") &&
          element.scrollWidth > element.clientWidth + 1
        );
      })
      .map((element) => `${element.tagName.toLowerCase()}.${[...element.classList].join(".")}`),
  );
}

describe("at 512 × 336, the smallest window at the largest text size", () => {
  let app: AppPage;
  beforeAll(async () => {
    app = await openScreenApp({ width: 512, height: 336 });
  });
  afterAll(() => app?.close());

  for (const view of SCREEN_VIEWS) {
    it(`no area of ${view.name} scrolls sideways`, async () => {
      await view.show(app.page);
      await settle(app.page);
      expect(await sidewaysScrolling(app.page)).toEqual([]);
    });
  }

  it("Upcoming's week strip keeps within its column and a day's date stays on one line", async () => {
    const upcoming = await openScreenApp({ width: 512, height: 336 });
    await SCREEN_VIEWS.find((view) => view.name === "upcoming")!.show(upcoming.page);
    await settle(upcoming.page);
    const { column, lastDay, lines } = await upcoming.page.evaluate(() => {
      const right = (element: Element) => element.getBoundingClientRect().right;
      const days = [...document.querySelectorAll(".up-strip-day .up-strip-number")];
      const dateText = document.createRange();
      dateText.selectNodeContents(document.querySelector(".up-day-date")!);
      return {
        column: right(document.querySelector(".up-day-heading")!),
        lastDay: right(days[days.length - 1]),
        lines: dateText.getClientRects().length,
      };
    });
    await upcoming.close();
    expect(lastDay).toBeLessThanOrEqual(column + 0.5);
    expect(lines).toBe(1);
  });

  it("no area scrolls sideways in a project with a long name", async () => {
    const project = await openApp({
      width: 512,
      height: 336,
      seed: { projects: [{ id: "p1", name: "Renovation of the kitchen and the bathroom" }] },
    });
    try {
      await project.page
        .locator(".sidebar")
        .getByRole("button", { name: "Renovation of the kitchen and the bathroom", exact: true })
        .click();
      await project.page.getByRole("textbox", { name: "Task name" }).waitFor();
      await settle(project.page);
      expect(await sidewaysScrolling(project.page)).toEqual([]);
    } finally {
      await project.close();
    }
  });
});
