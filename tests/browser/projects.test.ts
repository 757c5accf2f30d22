// Projects in a real browser: the dialogs, the row menu, drag and drop with
// real pointer events, archiving and deleting.
import type { Locator, Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";
import { projectMenuAction } from "../support/projectMenu";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const treeRow = (page: Page, name: string) =>
  page.locator("li[data-drop-project]", {
    has: page.locator(".nav-label", { hasText: new RegExp(`^${name}$`) }),
  });
const title = (page: Page) => page.locator("h1.view-title").textContent();

/** The tree as "name@depth" in display order. */
async function tree(page: Page): Promise<string[]> {
  return page.locator("li[data-drop-project]").evaluateAll((rows) =>
    rows.map((row) => {
      const depth = parseInt((row as HTMLElement).style.paddingLeft || "0", 10) / 16 + 1;
      return `${row.querySelector(".nav-label")?.textContent}@${depth}`;
    }),
  );
}

async function fillProjectDialog(page: Page, name: string) {
  const dialog = page.getByRole("dialog", { name: "Add project" });
  await dialog.getByLabel("Name").fill(name);
  await dialog.getByRole("button", { name: "Add" }).click();
  await dialog.waitFor({ state: "detached" });
}

type Zone = "before" | "inside" | "after";

/** Presses on a row's name, moves in steps to the zone of the target, and (unless told) releases. */
async function drag(page: Page, from: string, to: Locator, zone: Zone, release = true) {
  const start = (await treeRow(page, from).locator(".nav-label").boundingBox())!;
  const box = (await to.boundingBox())!;
  const y =
    zone === "before"
      ? box.y + 2
      : zone === "after"
        ? box.y + box.height - 2
        : box.y + box.height / 2;
  await page.mouse.move(start.x + 10, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + 60, y, { steps: 8 });
  if (release) await page.mouse.up();
}

const family = {
  projects: [
    { id: "a", name: "Alpha", order: 1 },
    { id: "a1", name: "Alpha One", parentId: "a", order: 1 },
    { id: "a2", name: "Alpha Two", parentId: "a", order: 2 },
    { id: "b", name: "Beta", order: 2 },
    { id: "c", name: "Gamma", order: 3 },
  ],
};
/** The family as the sidebar draws it: name@depth, top to bottom. */
const FAMILY_TREE = ["Alpha@1", "Alpha One@2", "Alpha Two@2", "Beta@1", "Gamma@1"];

describe("project dialogs", () => {
  it("adds a project and a sub-project, files a #tag task into it, and edits name and colour", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Add project" }).click();
    const dialog = page.getByRole("dialog", { name: "Add project" });
    const name = dialog.getByLabel("Name");
    expect(await name.evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await dialog.getByRole("button", { name: "Add" }).isDisabled()).toBe(true);
    expect(await dialog.locator(".color-choice").textContent()).toContain("Charcoal");
    await name.fill("Family");
    expect(await dialog.locator(".dialog-counter").textContent()).toBe("6/120");
    await dialog.getByRole("button", { name: "Add" }).click();
    await dialog.waitFor({ state: "detached" });
    // Focus goes back to where the dialog was opened.
    expect(
      await page
        .getByRole("button", { name: "Add project" })
        .evaluate((b) => b === document.activeElement),
    ).toBe(true);

    await projectMenuAction(page, "Family", "Add sub-project");
    expect(
      await page
        .getByRole("dialog", { name: "Add project" })
        .getByLabel("Parent project")
        .inputValue(),
    ).not.toBe("");
    await fillProjectDialog(page, "Kids");
    expect(await tree(page)).toEqual(["Family@1", "Kids@2"]);

    await page.getByRole("button", { name: "Inbox" }).click();
    const input = page.getByRole("textbox", { name: "Task name" });
    await input.fill("call mom friday #Family");
    await input.press("Enter");
    await treeRow(page, "Family").locator(".nav-count", { hasText: "1" }).waitFor();
    await treeRow(page, "Family").locator(".project-main").click();
    expect(await page.locator("li.task .task-title").allTextContents()).toEqual(["call mom"]);

    await projectMenuAction(page, "Family", "Edit");
    const edit = page.getByRole("dialog", { name: "Edit project" });
    const editName = edit.getByLabel("Name");
    // The text is selected, so typing replaces it.
    expect(
      await editName.evaluate((i: HTMLInputElement) => [i.selectionStart, i.selectionEnd]),
    ).toEqual([0, 6]);
    await page.keyboard.type("Household");
    // The colour list by keyboard: open, down twice from Charcoal, choose.
    await edit.locator(".color-choice").focus();
    await page.keyboard.press("ArrowDown");
    const list = page.getByRole("listbox");
    await list.waitFor();
    expect(await list.getByRole("option", { selected: true }).textContent()).toContain("Charcoal");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    // Escape closes the list and leaves the dialog open.
    await page.keyboard.press("Escape");
    await list.waitFor({ state: "detached" });
    expect(await edit.isVisible()).toBe(true);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("End");
    await page.keyboard.press("Enter");
    expect(await edit.locator(".color-choice").textContent()).toContain("Taupe");
    await edit.getByRole("button", { name: "Save" }).click();
    await edit.waitFor({ state: "detached" });
    expect(await title(page)).toBe("Household");
    const colour = await treeRow(page, "Household")
      .locator(".project-main .mark")
      .evaluate((icon) => getComputedStyle(icon).color);
    expect(colour).toBe("rgb(122, 102, 82)");
  });

  it("stops at four levels: no sub-project item, disabled parents, and the store's refusal keeps the dialog open", async () => {
    app = await openApp({
      seed: {
        projects: [
          { id: "l1", name: "One" },
          { id: "l2", name: "Two", parentId: "l1" },
          { id: "l3", name: "Three", parentId: "l2" },
          { id: "l4", name: "Four", parentId: "l3" },
        ],
      },
    });
    const { page } = app;
    await page.getByRole("button", { name: "Actions for Four" }).click();
    const items = await page.getByRole("menuitem").allTextContents();
    expect(items).toContain("Add project above");
    expect(items).not.toContain("Add sub-project");
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "Add project" }).click();
    const dialog = page.getByRole("dialog", { name: "Add project" });
    const parent = dialog.getByLabel("Parent project");
    const disabled = await parent
      .locator("option")
      .evaluateAll((options) =>
        options.map(
          (o) =>
            `${(o as HTMLOptionElement).textContent?.trim()}${(o as HTMLOptionElement).disabled ? " (disabled)" : ""}`,
        ),
      );
    expect(disabled).toEqual(["No Parent", "One", "Two", "Three", "Four (disabled)"]);

    // Had the tree changed under the dialog, the operation itself refuses the fifth level.
    await parent.locator('option[value="l4"]').evaluate((o) => o.removeAttribute("disabled"));
    await parent.selectOption("l4");
    await dialog.getByLabel("Name").fill("Five");
    await dialog.getByRole("button", { name: "Add" }).click();
    await page
      .locator(".toast", { hasText: "Projects can be nested at most 4 levels deep" })
      .waitFor();
    expect(await dialog.isVisible()).toBe(true);
    expect(await dialog.getByRole("button", { name: "Add" }).isEnabled()).toBe(true);
  });

  it("adds above and below a project, moves one through the dialog, archives and restores", async () => {
    app = await openApp({ seed: family });
    const { page } = app;
    await projectMenuAction(page, "Alpha Two", "Add project below");
    await fillProjectDialog(page, "Last child");
    await projectMenuAction(page, "Alpha One", "Add project above");
    await fillProjectDialog(page, "First child");
    expect(await tree(page)).toEqual([
      "Alpha@1",
      "First child@2",
      "Alpha One@2",
      "Alpha Two@2",
      "Last child@2",
      "Beta@1",
      "Gamma@1",
    ]);

    await projectMenuAction(page, "Gamma", "Move to…");
    const move = page.getByRole("dialog", { name: "Move project" });
    expect(await move.textContent()).toContain('New parent for "Gamma"');
    await move.getByRole("combobox").selectOption({ label: "\u2003Alpha Two" });
    await move.getByRole("button", { name: "Save" }).click();
    await treeRow(page, "Gamma").and(page.locator('[style*="padding-left: 32px"]')).waitFor();

    await projectMenuAction(page, "Alpha", "Archive");
    await treeRow(page, "Alpha").waitFor({ state: "detached" });
    expect(await tree(page)).toEqual(["Beta@1"]);
    await page.getByRole("button", { name: /^Archived/ }).click();
    await page.getByRole("button", { name: "Restore Alpha" }).click();
    await treeRow(page, "Gamma").waitFor();
    expect((await tree(page)).length).toBe(7);
  });

  it("deletes after a confirmation that counts sub-projects and pages, and the view falls back", async () => {
    app = await openApp({
      seed: {
        ...family,
        pages: [
          { id: "p", title: "Notes", projectId: "a1", createdAt: "2025-01-01T00:00:00.000Z" },
        ],
      },
    });
    const { page } = app;
    await treeRow(page, "Alpha").locator(".project-main").click();
    await projectMenuAction(page, "Alpha", "Delete");
    const confirm = page.getByRole("alertdialog", { name: "Delete project" });
    expect(await confirm.locator(".confirm-message").textContent()).toBe(
      'Delete project "Alpha" and its 2 sub-projects? Their tasks will disappear too. 1 page in this project will be hidden everywhere, including where it is linked.',
    );
    // Cancel has the focus: Enter dismisses.
    await page.keyboard.press("Enter");
    await confirm.waitFor({ state: "detached" });
    expect(await title(page)).toBe("Alpha");

    await projectMenuAction(page, "Alpha", "Delete");
    await confirm.getByRole("button", { name: "Delete project" }).click();
    await page.locator("h1.view-title", { hasText: "Inbox" }).waitFor();
    expect(await tree(page)).toEqual(["Beta@1", "Gamma@1"]);
  });

  it("moves a project with Enter in the move dialog's choice list", async () => {
    app = await openApp({ seed: family });
    const { page } = app;
    await projectMenuAction(page, "Gamma", "Move to…");
    const move = page.getByRole("dialog", { name: "Move project" });
    const list = move.getByRole("combobox");
    await list.selectOption({ label: "Beta" });
    expect(await page.evaluate(() => document.activeElement?.tagName)).toBe("SELECT");
    await page.keyboard.press("Enter");
    await move.waitFor({ state: "detached" });
    await expect.poll(() => tree(page)).toEqual([...FAMILY_TREE.slice(0, 4), "Gamma@2"]);
  });

  it("gives the focus back to the row once a dialog from its menu closes", async () => {
    app = await openApp({
      seed: { projects: [...family.projects, { id: "old", name: "Old", archived: true }] },
    });
    const { page } = app;
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label"));
    const closings: [string, string, () => Promise<void>][] = [
      ["Move to…", "dialog", () => page.keyboard.press("Escape")],
      ["Move to…", "dialog", () => page.getByRole("button", { name: "Save" }).click()],
      ["Delete", "alertdialog", () => page.keyboard.press("Enter")],
    ];
    for (const [action, role, closeIt] of closings) {
      await projectMenuAction(page, "Beta", action);
      await page.getByRole(role as "dialog").waitFor();
      await closeIt();
      await page.getByRole(role as "dialog").waitFor({ state: "detached" });
      expect(await focused(), action).toBe("Actions for Beta");
    }
    // An archived row's name is no button: its menu by right click returns to "more".
    await page.getByRole("button", { name: /^Archived/ }).click();
    await page.locator(".project-row.archived").click({ button: "right" });
    await page.getByRole("menu", { name: "Old actions" }).waitFor();
    await page.keyboard.press("Escape");
    expect(await focused()).toBe("Actions for Old");

    // A press on the backdrop cancels and leaves the focus where the dialog put it back.
    await page.getByRole("button", { name: "Add project" }).click();
    await page.getByRole("dialog", { name: "Add project" }).waitFor();
    await page.mouse.click(5, 690);
    await page.getByRole("dialog", { name: "Add project" }).waitFor({ state: "detached" });
    expect(await focused()).toBe("Add project");
  });
});

describe("drag and drop", () => {
  it("moves a project before, after and inside others, and to the top level", async () => {
    app = await openApp({ seed: family });
    const { page } = app;
    await drag(page, "Gamma", treeRow(page, "Alpha"), "before");
    await page.waitForFunction(
      () => document.querySelector("li[data-drop-project] .nav-label")?.textContent === "Gamma",
    );
    expect(await tree(page)).toEqual([
      "Gamma@1",
      "Alpha@1",
      "Alpha One@2",
      "Alpha Two@2",
      "Beta@1",
    ]);

    await drag(page, "Gamma", treeRow(page, "Alpha One"), "after");
    await expect
      .poll(() => tree(page))
      .toEqual(["Alpha@1", "Alpha One@2", "Gamma@2", "Alpha Two@2", "Beta@1"]);

    // Inside a collapsed project: last child, and the target opens.
    await treeRow(page, "Alpha").getByRole("button", { name: "Collapse Alpha" }).click();
    await drag(page, "Beta", treeRow(page, "Alpha"), "inside");
    await expect
      .poll(() => tree(page))
      .toEqual(["Alpha@1", "Alpha One@2", "Gamma@2", "Alpha Two@2", "Beta@2"]);

    await drag(
      page,
      "Gamma",
      page.locator(".sidebar-heading-row", { hasText: "Projects" }),
      "inside",
    );
    await expect
      .poll(() => tree(page))
      .toEqual(["Alpha@1", "Alpha One@2", "Alpha Two@2", "Beta@2", "Gamma@1"]);
    // The release did not open the dragged project.
    expect(await title(page)).toBe("Today");
  });

  it("shows the ghost and the styles while dragging; its own subtree is invalid and drops nothing", async () => {
    app = await openApp({ seed: family });
    const { page } = app;
    await drag(page, "Alpha", treeRow(page, "Alpha One"), "inside", false);
    expect(await page.evaluate(() => document.body.classList.contains("project-dragging"))).toBe(
      true,
    );
    const ghost = page.locator(".project-drag-ghost");
    expect(await ghost.textContent()).toBe("Alpha");
    expect(await ghost.getAttribute("class")).toContain("invalid");
    expect(await treeRow(page, "Alpha One").getAttribute("class")).toContain("drop-invalid");
    expect(await treeRow(page, "Alpha").getAttribute("class")).toContain("dragging");
    expect(await page.getByText("Drop here for top level").isVisible()).toBe(true);

    // Just above Beta is where Alpha already stands: no line; above Gamma is a move.
    const beta = (await treeRow(page, "Beta").boundingBox())!;
    await page.mouse.move(beta.x + 60, beta.y + 1, { steps: 3 });
    expect(await treeRow(page, "Beta").getAttribute("class")).toBe("project-row");
    const gamma = (await treeRow(page, "Gamma").boundingBox())!;
    await page.mouse.move(gamma.x + 60, gamma.y + 1, { steps: 3 });
    expect(await treeRow(page, "Gamma").getAttribute("class")).toContain("drop-before");
    expect(await ghost.getAttribute("class")).not.toContain("invalid");

    await treeRow(page, "Alpha Two").hover();
    await page.mouse.up();
    expect(await page.evaluate(() => document.body.classList.contains("project-dragging"))).toBe(
      false,
    );
    expect(await ghost.count()).toBe(0);
    expect(await tree(page)).toEqual(FAMILY_TREE);
  });

  it("cancels on Escape, and a 3 px movement is a click that opens the project", async () => {
    app = await openApp({ seed: family });
    const { page } = app;
    await drag(page, "Gamma", treeRow(page, "Alpha"), "before", false);
    await page.keyboard.press("Escape");
    expect(await page.evaluate(() => document.body.classList.contains("project-dragging"))).toBe(
      false,
    );
    await page.mouse.up();
    expect(await tree(page)).toEqual(FAMILY_TREE);
    expect(await title(page)).toBe("Today");

    const label = (await treeRow(page, "Beta").locator(".nav-label").boundingBox())!;
    await page.mouse.move(label.x + 5, label.y + 5);
    await page.mouse.down();
    await page.mouse.move(label.x + 8, label.y + 5, { steps: 3 });
    await page.mouse.up();
    await page.locator("h1.view-title", { hasText: "Beta" }).waitFor();
    expect(await tree(page)).toEqual(FAMILY_TREE);
  });
});
