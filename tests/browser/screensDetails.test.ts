// Details of the views' look that a screenshot would only show as pixels:
// the breadcrumb's trail and spacing, the bar's divider, the kept scroll gutter.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage;
beforeAll(async () => {
  app = await openApp({
    width: 1280,
    height: 800,
    seed: {
      projects: [
        { id: "work", name: "Work", order: 1 },
        { id: "clients", name: "Clients", parentId: "work", order: 1 },
      ],
    },
  });
});
afterAll(() => app?.close());

describe("breadcrumb", () => {
  it("ends with the project itself as plain text, every '/' spaced alike", async () => {
    const { page } = app;
    await page.locator(".project-main", { hasText: "Clients" }).first().click();
    const trail = page.getByRole("navigation", { name: "Parent projects" });
    expect(await trail.textContent()).toBe("My Projects/Work/Clients");
    const current = trail.locator('[aria-current="page"]');
    expect(await current.textContent()).toBe("Clients");
    expect(await current.evaluate((element) => element.tagName)).toBe("SPAN");
    await trail.getByRole("button", { name: "Work" }).waitFor();

    // The room between each "/" and the words either side, in pixels.
    const gaps = await trail.evaluate((nav) => {
      const range = document.createRange();
      const textBox = (element: Element) => {
        range.selectNodeContents(element);
        return range.getBoundingClientRect();
      };
      const words = [...nav.querySelectorAll(".crumb-link, .crumb-text")].map(textBox);
      const slashes = [...nav.querySelectorAll(".crumb-separator")].map(textBox);
      return slashes.flatMap((slash, i) => [
        Math.round(slash.left - words[i].right),
        Math.round(words[i + 1].left - slash.right),
      ]);
    });
    expect(new Set(gaps).size, `gaps ${gaps.join(", ")}`).toBe(1);
  });
});

describe("main area", () => {
  it("draws a divider under the top bar and keeps the scroll bar's room", async () => {
    const { page } = app;
    const [border, gutter] = await page.evaluate(() => [
      getComputedStyle(document.querySelector(".top-bar")!).borderBottomWidth,
      getComputedStyle(document.querySelector(".main")!).scrollbarGutter,
    ]);
    expect(border).toBe("1px");
    expect(gutter).toBe("stable");
  });
});

describe("sidebar rows", () => {
  it("put favourite, tree and archived projects' marks in one column", async () => {
    const seeded = await openApp({
      seed: {
        projects: [
          { id: "work", name: "Work", order: 1, favorite: true },
          { id: "old", name: "Old plans", order: 2, archived: true },
        ],
      },
      storage: { "tallyfern.archivedGroupOpen": '["open"]' },
    });
    try {
      const { page } = seeded;
      await page.locator(".project-row.archived").waitFor();
      const lefts = await page.evaluate(() =>
        [...document.querySelectorAll(".sidebar .project-row .mark")].map((mark) =>
          Math.round(mark.getBoundingClientRect().left),
        ),
      );
      expect(lefts).toHaveLength(3);
      expect(new Set(lefts).size, `marks at ${lefts.join(", ")}`).toBe(1);
    } finally {
      await seeded.close();
    }
  });
});

describe("date picker", () => {
  it("keeps to its chip's right edge as the chip widens with the chosen day", async () => {
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).first().click();
    const chip = page.getByRole("button", { name: "Choose due date" }).first();
    await chip.click();
    const panel = page.getByRole("dialog", { name: "Choose due date" });
    await panel.waitFor();
    const rightEdges = async () => {
      const [c, p] = await Promise.all([chip.boundingBox(), panel.boundingBox()]);
      return [Math.round(c!.x + c!.width), Math.round(p!.x + p!.width)];
    };
    const [before] = await rightEdges();
    // "Next week" changes only the chip's label, not the panel's size.
    await panel.getByRole("button", { name: "Next week" }).click();
    await expect.poll(async () => (await rightEdges())[0]).not.toBe(before);
    await expect.poll(async () => new Set(await rightEdges()).size).toBe(1);
    await page.keyboard.press("Escape");
  });
});

describe("quick add", () => {
  it("keeps half-typed text in the view it was typed in", async () => {
    const { page } = app;
    const input = page.getByRole("textbox", { name: "Task name" });
    await page.getByRole("button", { name: "Inbox" }).first().click();
    await input.fill("half a thought");
    await page.locator(".project-main", { hasText: "Work" }).first().click();
    await page.locator("h1", { hasText: "Work" }).waitFor();
    expect(await input.inputValue()).toBe("");
    await page.getByRole("button", { name: "Inbox" }).first().click();
    await page.locator("h1", { hasText: "Inbox" }).waitFor();
    expect(await input.inputValue()).toBe("half a thought");
    await input.fill("");
  });
});

describe("sidebar toggle", () => {
  it("hides and shows the sidebar by its button and Ctrl+\\, remembered across a reload", async () => {
    const { page } = app;
    const sidebarShown = () => page.locator(".sidebar").isVisible();
    await page.getByRole("button", { name: "Hide sidebar" }).click();
    expect(await sidebarShown()).toBe(false);
    expect(await page.locator(".sidebar-handle").isVisible()).toBe(false);
    await page.reload();
    await page.locator('main.main[aria-busy="false"]').waitFor();
    expect(await sidebarShown()).toBe(false);
    await page.keyboard.press("Control+\\");
    await page.getByRole("button", { name: "Hide sidebar" }).waitFor();
    expect(await sidebarShown()).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.sidebar-hidden"))).toBe(
      "shown",
    );
  });
});

describe("quick-add card at 700 px", () => {
  it("never wraps the Add button away from the Clear button, whatever the sidebar's width", async () => {
    const small = await openApp({ width: 700, height: 500 });
    try {
      const { page } = small;
      await page.getByRole("button", { name: "Inbox" }).first().click();
      for (let width = 220; width <= 315; width += 5) {
        await page.evaluate(
          (w) => document.documentElement.style.setProperty("--sidebar-width", `${w}px`),
          width,
        );
        const [clear, add] = await Promise.all([
          page.locator(".qa-clear").boundingBox(),
          page.locator(".qa-add").boundingBox(),
        ]);
        expect(
          Math.abs(clear!.y + clear!.height / 2 - (add!.y + add!.height / 2)),
          `at ${width}`,
        ).toBeLessThan(2);
      }
    } finally {
      await small.close();
    }
  });
});

describe("repeat choice", () => {
  it("is the app's chip menu labelled Repeat, inside the open date picker", async () => {
    const seeded = await openApp({
      seed: {
        tasks: [
          {
            id: "t",
            title: "stretch",
            due: {
              date: "2026-12-09",
              time: null,
              recurrence: { unit: "weekday", interval: 1, weekdays: [1], fromCompletion: false },
            },
          },
        ],
      },
    });
    try {
      const { page } = seeded;
      await page.getByRole("button", { name: "Inbox" }).first().click();
      await page.locator("li.task", { hasText: "stretch" }).dblclick();
      const editor = page.getByRole("dialog", { name: "Edit task" });
      await editor.getByRole("button", { name: "Choose due date" }).click();
      const panel = page.getByRole("dialog", { name: "Choose due date" });
      await panel.waitFor();
      const chip = panel.getByRole("button", { name: "Repeat" });
      expect(await chip.textContent()).toBe("Custom (kept)");
      await chip.click();
      const menu = panel.getByRole("menu", { name: "Repeat" });
      const items = await menu.getByRole("menuitemradio").allTextContents();
      expect(items[0]).toBe("Does not repeat");
      expect(items.at(-1)).toBe("Custom (kept)");
      expect(await menu.getByRole("menuitemradio", { checked: true }).textContent()).toBe(
        "Custom (kept)",
      );
      // Escape closes the menu, not the panel.
      await page.keyboard.press("Escape");
      await expect.poll(() => menu.count()).toBe(0);
      expect(await panel.isVisible()).toBe(true);

      await chip.click();
      await menu.getByRole("menuitemradio").nth(1).click();
      expect(await panel.isVisible()).toBe(true);
      expect(await chip.textContent()).toBe(items[1]);
      expect(await panel.locator(".dp-due-label").textContent()).toContain(items[1]);
    } finally {
      await seeded.close();
    }
  });
});
