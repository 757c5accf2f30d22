// Pages in a real browser: the sidebar list, a project's Notes tab, the page
// menu, renaming in place and the move, link, home and delete dialogs.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const AT = "2025-01-01T00:00:00.000Z";
const pageRows = (page: Page, scope: string) =>
  page.locator(`${scope} li.page-row`).evaluateAll((rows) =>
    rows.map((row) => {
      const indent = parseInt((row as HTMLElement).style.paddingLeft || "0", 10);
      const label = row.querySelector(".nav-label")?.textContent ?? "";
      const badge = row.querySelector(".page-linked")?.textContent;
      return `${label}+${indent}${badge ? ` (${badge})` : ""}`;
    }),
  );
const SIDEBAR = ".sidebar";
const NOTES = ".notes-tree";
const row = (page: Page, scope: string, title: string) =>
  page.locator(`${scope} li.page-row`, {
    has: page.locator(".nav-label", { hasText: new RegExp(`^${title}$`) }),
  });

async function pageAction(page: Page, scope: string, title: string, action: string) {
  await row(page, scope, title)
    .getByRole("button", { name: `Actions for ${title}` })
    .click();
  await page.getByRole("menuitem", { name: action, exact: true }).click();
}

/** The open page view's title field; a new page's is focused with "Untitled" selected. */
async function typeNewTitle(page: Page, title: string) {
  const field = page.locator(".page-view .page-title");
  await page.waitForFunction(
    () => document.activeElement?.classList.contains("page-title") ?? false,
  );
  expect(await field.inputValue()).toBe("Untitled");
  await page.keyboard.type(title);
  await page.keyboard.press("Enter");
}

describe("sidebar pages", () => {
  it("creates a page and a sub-page, shows the path, renames in place and deletes with the count", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Add page" }).click();
    await typeNewTitle(page, "Trips");
    await row(page, SIDEBAR, "Trips").waitFor();

    await pageAction(page, SIDEBAR, "Trips", "New sub-page");
    await typeNewTitle(page, "Lisbon");
    await expect.poll(() => pageRows(page, SIDEBAR)).toEqual(["Trips+0", "Lisbon+16"]);
    const path = page.getByRole("navigation", { name: "Page path" });
    expect(await path.textContent()).toBe("Pages/Trips/Lisbon");
    await path.getByRole("button", { name: "Trips" }).click();
    await page.locator(".page-view .page-title").and(page.locator('[value="Trips"]')).waitFor();

    // Rename in place: Escape writes nothing, Enter stores the trimmed text.
    await row(page, SIDEBAR, "Lisbon").locator(".page-main").dblclick();
    const rename = page.locator(".page-rename");
    expect(
      await rename.evaluate((i: HTMLInputElement) => [i.selectionStart, i.selectionEnd]),
    ).toEqual([0, 6]);
    await page.keyboard.type("Porto");
    await page.keyboard.press("Escape");
    await row(page, SIDEBAR, "Lisbon").waitFor();
    await pageAction(page, SIDEBAR, "Lisbon", "Rename");
    await page.keyboard.type("  Porto ");
    await page.keyboard.press("Enter");
    await row(page, SIDEBAR, "Porto").waitFor();

    const menu = await (async () => {
      await row(page, SIDEBAR, "Trips").getByRole("button", { name: "Actions for Trips" }).click();
      const items = await page.getByRole("menuitem").allTextContents();
      await page.keyboard.press("Escape");
      return items;
    })();
    expect(menu).toEqual([
      "New sub-page",
      "Rename",
      "Change icon",
      "Copy link",
      "Link to project…",
      "Move to project…",
      "Delete",
    ]);

    await pageAction(page, SIDEBAR, "Trips", "Delete");
    const confirm = page.getByRole("alertdialog", { name: "Delete page" });
    expect(await confirm.locator(".confirm-message").textContent()).toBe(
      'Delete page "Trips"? Its 1 sub-page is hidden too.',
    );
    await confirm.getByRole("button", { name: "Delete page" }).click();
    // The page shown is gone: the frame falls back to the Inbox.
    await page.locator("h1.view-title", { hasText: "Inbox" }).waitFor();
    expect(await pageRows(page, SIDEBAR)).toEqual([]);
  });

  it("gives the focus back to the row after renaming by key and after a dialog from its menu", async () => {
    app = await openApp({
      seed: {
        projects: [{ id: "w", name: "Work" }],
        pages: [{ id: "p", title: "Trips", createdAt: AT }],
      },
    });
    const { page } = app;
    const focused = () =>
      page.evaluate(() => {
        const element = document.activeElement;
        return element?.classList.contains("page-main")
          ? `title ${element.textContent}`
          : element?.getAttribute("aria-label");
      });
    for (const key of ["Enter", "Escape"]) {
      await row(page, SIDEBAR, "Trips").locator(".page-main").dblclick();
      await page.keyboard.press(key);
      await page.locator(".page-rename").waitFor({ state: "detached" });
      expect(await focused(), key).toBe("title 📄Trips");
    }
    for (const [action, role] of [
      ["Link to project…", "dialog"],
      ["Move to project…", "dialog"],
      ["Delete", "alertdialog"],
    ] as const) {
      await pageAction(page, SIDEBAR, "Trips", action);
      await page.getByRole(role).waitFor();
      await page.keyboard.press("Escape");
      await page.getByRole(role).waitFor({ state: "detached" });
      expect(await focused(), action).toBe("Actions for Trips");
    }
  });

  it("offers no sub-page at the sixth level", async () => {
    const chain = Array.from({ length: 6 }, (_, i) => ({
      id: `d${i + 1}`,
      title: `Level ${i + 1}`,
      parentId: i === 0 ? null : `d${i}`,
      projectId: null,
      createdAt: AT,
    }));
    app = await openApp({ seed: { pages: chain } });
    const { page } = app;
    await row(page, SIDEBAR, "Level 6")
      .getByRole("button", { name: "Actions for Level 6" })
      .click();
    expect(await page.getByRole("menuitem").allTextContents()).not.toContain("New sub-page");
    await page.keyboard.press("Escape");
    await row(page, SIDEBAR, "Level 5")
      .getByRole("button", { name: "Actions for Level 5" })
      .click();
    expect(await page.getByRole("menuitem").allTextContents()).toContain("New sub-page");
    await page.keyboard.press("Escape");

    // The page view offers the same.
    const addSubPage = page.getByRole("region", { name: "Sub-pages" }).getByRole("button", {
      name: "Add sub-page",
    });
    for (const [title, offered] of [
      ["Level 6", 0],
      ["Level 5", 1],
    ] as const) {
      await row(page, SIDEBAR, title).locator(".page-main").click();
      await page.locator(`.page-view .page-title[value="${title}"]`).waitFor();
      expect(await addSubPage.count()).toBe(offered);
    }
  });

  it("draws a long list near the view only, and its far rows appear when scrolled to", async () => {
    const pages = Array.from({ length: 400 }, (_, i) => ({
      id: `long${i}`,
      title: `Long ${i}`,
      projectId: null,
      createdAt: AT,
      order: i,
    }));
    app = await openApp({ seed: { pages } });
    const { page } = app;
    await row(page, SIDEBAR, "Long 0").waitFor();
    expect(await page.locator(`${SIDEBAR} li.page-row`).count()).toBeLessThan(150);
    expect(await row(page, SIDEBAR, "Long 399").count()).toBe(0);

    await page.locator(".sidebar-scroll").evaluate((scroller) => {
      const list = scroller.querySelector(".page-list") as HTMLElement;
      const bottom = list.getBoundingClientRect().bottom - scroller.getBoundingClientRect().top;
      scroller.scrollTop += bottom - scroller.clientHeight;
    });
    await row(page, SIDEBAR, "Long 399").locator(".page-main").click();
    await page.locator(".page-view .page-title[value='Long 399']").waitFor();
  });
});

describe("notes of a project", () => {
  const seed = {
    projects: [
      { id: "h", name: "Home", order: 1 },
      { id: "w", name: "Work", order: 2 },
    ],
  };

  it("creates pages from the empty state, moves one under another, links it elsewhere and changes its home", async () => {
    app = await openApp({ seed });
    const { page } = app;
    await page.locator(".project-main", { hasText: "Home" }).click();
    await page.getByRole("tab", { name: "Notes" }).click();
    expect(await page.locator(".notes-empty").textContent()).toContain("No notes yet");
    await page.locator(".notes-empty").getByRole("button", { name: "New page" }).click();
    await typeNewTitle(page, "Plans");
    await page.locator(".notes-tree").getByRole("button", { name: "New page" }).click();
    await typeNewTitle(page, "Budget");
    await expect.poll(() => pageRows(page, NOTES)).toEqual(["Plans+0", "Budget+0"]);

    await pageAction(page, NOTES, "Budget", "Move to…");
    const move = page.getByRole("dialog", { name: "Move page" });
    expect(await move.textContent()).toContain('Put "Budget" under');
    await move.getByRole("combobox").selectOption({ label: "Plans" });
    await move.getByRole("button", { name: "Move" }).click();
    await expect.poll(() => pageRows(page, NOTES)).toEqual(["Plans+0", "Budget+14"]);

    await pageAction(page, NOTES, "Plans", "Link to project…");
    const link = page.getByRole("dialog", { name: "Link to project" });
    expect(await link.getByRole("checkbox", { name: /Home/ }).isDisabled()).toBe(true);
    await link.getByRole("checkbox", { name: /Work/ }).check();
    await link.getByRole("button", { name: "Save" }).click();
    await link.waitFor({ state: "detached" });

    // In Work it is the same page, with a badge and its own menu.
    await page.locator(".project-main", { hasText: "Work" }).click();
    await page.getByRole("tab", { name: "Notes" }).click();
    await expect.poll(() => pageRows(page, NOTES)).toEqual(["Plans+0 (from Home)", "Budget+14"]);
    await row(page, NOTES, "Plans").getByRole("button", { name: "Actions for Plans" }).click();
    expect(await page.getByRole("menuitem").allTextContents()).toEqual([
      "New sub-page",
      "Rename",
      "Change icon",
      "Copy link",
      "Unlink from this project",
      "Delete",
    ]);
    await page.keyboard.press("Escape");

    // Its home moves to Work with the sub-page, and the link to Work goes.
    await page.locator(".project-main", { hasText: "Home" }).click();
    await pageAction(page, NOTES, "Plans", "Move to project…");
    const home = page.getByRole("dialog", { name: "Move to project" });
    expect(await home.textContent()).toContain("Its 1 sub-page moves with it.");
    await home.getByRole("combobox").selectOption({ label: "Work" });
    await home.getByRole("button", { name: "Move" }).click();
    await page.locator(".notes-empty").waitFor();
    await page.locator(".project-main", { hasText: "Work" }).click();
    await expect.poll(() => pageRows(page, NOTES)).toEqual(["Plans+0", "Budget+14"]);
  });

  it("remembers the tab and the last page of a project; q goes back to the tasks", async () => {
    app = await openApp({
      seed: {
        ...seed,
        pages: [
          { id: "p1", title: "First", projectId: "h", createdAt: AT, order: 1 },
          { id: "p2", title: "Second", projectId: "h", createdAt: AT, order: 2 },
        ],
      },
    });
    const { page } = app;
    await page.locator(".project-main", { hasText: "Home" }).click();
    await page.getByRole("tab", { name: "Notes" }).click();
    await page.locator(".page-view .page-title[value='First']").waitFor();
    await row(page, NOTES, "Second").locator(".page-main").click();
    await page.locator(".page-view .page-title[value='Second']").waitFor();

    await page.getByRole("button", { name: "Inbox" }).click();
    await page.locator(".project-main", { hasText: "Home" }).click();
    expect(await page.getByRole("tab", { name: "Notes" }).getAttribute("aria-selected")).toBe(
      "true",
    );
    await page.locator(".page-view .page-title[value='Second']").waitFor();

    // Arrow keys move between the tabs.
    await page.getByRole("tab", { name: "Notes" }).focus();
    await page.keyboard.press("ArrowRight");
    expect(await page.getByRole("tab", { name: "Tasks" }).getAttribute("aria-selected")).toBe(
      "true",
    );
    await page.keyboard.press("End");
    expect(await page.getByRole("tab", { name: "Notes" }).getAttribute("aria-selected")).toBe(
      "true",
    );

    // A tab has focus, which is not typing: "q" acts.
    await page.keyboard.press("q");
    const input = page.getByRole("textbox", { name: "Task name" });
    await input.waitFor();
    await page.waitForFunction(
      () => document.activeElement?.classList.contains("qa-input") ?? false,
    );
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.projectTab"))).toBe("{}");
  });
});
