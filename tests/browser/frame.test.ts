// The frame in a real browser: history with entries that became invalid,
// the sidebar's resize handle, and link clicks.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const title = (page: Page) => page.locator("h1.view-title").textContent();
const back = (page: Page) => page.getByRole("button", { name: "Back" });
const forward = (page: Page) => page.getByRole("button", { name: "Forward" });
const project = (page: Page, name: string) => page.locator(".project-main", { hasText: name });

describe("history", () => {
  it("skips a deleted project going back and forward, and disables Back with nothing left", async () => {
    app = await openApp({
      seed: {
        projects: [
          { id: "a", name: "Alpha" },
          { id: "b", name: "Beta" },
        ],
      },
    });
    const { page } = app;
    await project(page, "Alpha").click();
    await project(page, "Beta").click();
    expect(await title(page)).toBe("Beta");

    await page.getByRole("button", { name: "Actions for Alpha" }).click();
    await page.getByRole("menuitem", { name: "Delete" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Delete project" });
    expect(await confirm.textContent()).toContain(
      'Delete project "Alpha"? Its tasks will disappear too.',
    );
    await confirm.getByRole("button", { name: "Delete project" }).click();
    await project(page, "Alpha").waitFor({ state: "detached" });

    await back(page).click();
    expect(await title(page)).toBe("Today");
    expect(await back(page).getAttribute("aria-disabled")).toBe("true");
    await forward(page).click();
    expect(await title(page)).toBe("Beta");
    expect(await forward(page).getAttribute("aria-disabled")).toBe("true");

    // Alt+ArrowLeft goes back on platforms other than the Mac; Control+[ too.
    await page.locator("body").click({ position: { x: 600, y: 650 } });
    await page.keyboard.press("Alt+ArrowLeft");
    expect(await title(page)).toBe("Today");
    await page.keyboard.press("Control+]");
    expect(await title(page)).toBe("Beta");
  });

  it("shows the Inbox while the open project is archived, and the project again once restored", async () => {
    app = await openApp({ seed: { projects: [{ id: "a", name: "Alpha" }] } });
    const { page } = app;
    await project(page, "Alpha").click();
    await page.getByRole("button", { name: "Actions for Alpha" }).click();
    await page.getByRole("menuitem", { name: "Archive" }).click();
    await page.locator("h1.view-title", { hasText: "Inbox" }).waitFor();
    expect(await page.getByRole("button", { name: "Inbox" }).getAttribute("aria-current")).toBe(
      "page",
    );

    await page.getByRole("button", { name: /^Archived/ }).click();
    await page.getByRole("button", { name: "Restore Alpha" }).click();
    await page.locator("h1.view-title", { hasText: "Alpha" }).waitFor();
  });
});

describe("breadcrumb", () => {
  it("shortens long project names instead of drawing them over each other", async () => {
    const long = (name: string) => `${name} with a really long name that keeps going`;
    app = await openApp({
      width: 800,
      seed: {
        projects: [
          { id: "a", name: long("Alpha"), order: 1 },
          { id: "b", name: long("Beta"), parentId: "a", order: 1 },
          { id: "c", name: long("Gamma"), parentId: "b", order: 1 },
        ],
      },
    });
    const { page } = app;
    await project(page, "Gamma").click();
    const boxes = await page
      .locator(".breadcrumb .crumb-link, .breadcrumb .crumb-text, .breadcrumb .crumb-separator")
      .evaluateAll((found) =>
        found.map((element) => {
          const { left, right } = element.getBoundingClientRect();
          return { left, right, text: element.textContent };
        }),
      );
    expect(boxes.map((box) => box.text)).toEqual([
      "My Projects",
      "/",
      long("Alpha"),
      "/",
      long("Beta"),
      "/",
      long("Gamma"),
    ]);
    for (let i = 1; i < boxes.length; i++) {
      expect(boxes[i].left).toBeGreaterThanOrEqual(boxes[i - 1].right - 0.5);
    }
    const bar = await page
      .locator(".top-bar")
      .evaluate((element) => element.getBoundingClientRect().right);
    expect(boxes[boxes.length - 1].right).toBeLessThanOrEqual(bar);
    // Shortened names are there in full as tooltips.
    expect(
      await page
        .locator(".breadcrumb [title]")
        .evaluateAll((found) => found.map((e) => e.getAttribute("title"))),
    ).toEqual([long("Alpha"), long("Beta"), long("Gamma")]);
    expect(
      await page
        .locator(".breadcrumb .crumb-text")
        .first()
        .evaluate((e) => e.scrollWidth <= e.clientWidth),
    ).toBe(true);
  });
});

describe("sidebar width", () => {
  const width = (page: Page) =>
    page.locator(".sidebar").evaluate((element) => element.getBoundingClientRect().width);

  it("follows a drag, stores it on release, and goes back on Escape", async () => {
    app = await openApp();
    const { page } = app;
    const handle = page.getByRole("separator", { name: "Resize sidebar" });
    const box = (await handle.boundingBox())!;
    const x = box.x + box.width / 2;
    const y = box.y + 300;

    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 60, y, { steps: 4 });
    expect(await width(page)).toBe(310);
    expect(await page.evaluate(() => document.body.classList.contains("sidebar-resizing"))).toBe(
      true,
    );
    await page.mouse.up();
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.sidebar-width"))).toBe("310");

    await page.mouse.move(x + 60, y);
    await page.mouse.down();
    await page.mouse.move(x + 120, y, { steps: 4 });
    expect(await width(page)).toBe(370);
    await page.keyboard.press("Escape");
    expect(await width(page)).toBe(310);
    await page.mouse.up();
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.sidebar-width"))).toBe("310");
    expect(await page.evaluate(() => document.body.classList.contains("sidebar-resizing"))).toBe(
      false,
    );
  });

  it("steps with the keyboard and keeps the stored width when the window is narrow", async () => {
    app = await openApp({ width: 400, storage: { "tallyfern.sidebar-width": "300" } });
    const { page } = app;
    expect(await width(page)).toBe(220);
    await page.setViewportSize({ width: 1000, height: 700 });
    await page.waitForFunction(
      () => document.querySelector(".sidebar")!.getBoundingClientRect().width === 300,
    );
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.sidebar-width"))).toBe("300");

    const handle = page.getByRole("separator", { name: "Resize sidebar" });
    await handle.focus();
    await page.keyboard.press("ArrowRight");
    expect(await handle.getAttribute("aria-valuenow")).toBe("316");
    await page.keyboard.press("Shift+ArrowLeft");
    expect(await handle.getAttribute("aria-valuenow")).toBe("268");
    await page.keyboard.press("End");
    expect(await handle.getAttribute("aria-valuenow")).toBe("420");
    await page.keyboard.press("Enter");
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.sidebar-width"))).toBe("250");
  });
});

describe("links", () => {
  it("opens a plain click on a web link through the host, and a middle click nowhere", async () => {
    app = await openApp();
    const { page } = app;
    await page.evaluate(() => {
      const link = document.createElement("a");
      link.href = "https://example.com/docs";
      link.textContent = "docs";
      link.id = "probe";
      link.style.cssText = "position:fixed;top:300px;left:500px;z-index:99";
      document.body.appendChild(link);
    });
    const start = page.url();
    await page.locator("#probe").click({ button: "middle" });
    await page.locator("#probe").click();
    expect(page.url()).toBe(start);
    await expect.poll(() => app!.host.openedUrls).toEqual(["https://example.com/docs"]);
  });

  it("says so when a page link points to a page that no longer exists", async () => {
    app = await openApp();
    const { page } = app;
    await page.evaluate(() => {
      const link = document.createElement("a");
      link.href = "tallyfern://page/5f0c1b2e-7a8d-4c3b-9e1f-0a2b3c4d5e6f";
      link.textContent = "gone";
      link.id = "probe";
      link.style.cssText = "position:fixed;top:300px;left:500px;z-index:99";
      document.body.appendChild(link);
    });
    await page.locator("#probe").click();
    await page.getByRole("status").filter({ hasText: "That page no longer exists" }).waitFor();
    expect(app.host.openedUrls).toEqual([]);
  });
});
