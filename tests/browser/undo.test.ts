// Undo in a real browser: the toast's "Undo", Ctrl+Z outside text fields, and the
// change records it leaves in the log through the bridge.
import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openChangeLog, type ChangeLog } from "../../ui/core/changeLog";
import { DatabaseClient } from "../../ui/core/dbClient";
import { openApp, type AppPage } from "../support/browser";
import { projectMenuAction } from "../support/projectMenu";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

// Wednesday 15 January 2025, 10:00 local time.
const NOW = new Date(2025, 0, 15, 10, 0);
const WEEKLY = { unit: "week", interval: 1, weekdays: [3], fromCompletion: false };

const openTitles = (page: Page) => page.locator("li.task:not(.done) .task-title").allTextContents();
const toast = (page: Page) => page.locator(".toast-text");
const logOf = (host: AppPage["host"]): Promise<ChangeLog> =>
  openChangeLog(new DatabaseClient(host.bridge.invoke));

async function inInbox(seed: Parameters<typeof openApp>[0]) {
  app = await openApp({ now: NOW, ...seed });
  await app.page.getByRole("button", { name: "Inbox" }).click();
  return app;
}

describe("undo", () => {
  it("puts a completed task back from the toast, with new change records only", async () => {
    const { page, host } = await inInbox({
      seed: { tasks: [{ id: "t1", title: "Water plants" }] },
    });
    const log = await logOf(host);
    const before = await log.all();

    await page.getByRole("button", { name: "Complete Water plants" }).click();
    await expect.poll(() => toast(page).textContent()).toBe("Task completed");
    expect(await openTitles(page)).toEqual([]);
    mkdirSync("build/answers-shots", { recursive: true });
    await page.screenshot({ path: "build/answers-shots/undo-toast.png" });

    await page.locator(".toast").getByRole("button", { name: "Undo" }).click();
    await expect.poll(() => openTitles(page)).toEqual(["Water plants"]);
    const after = await log.all();
    expect(after.slice(0, before.length)).toEqual(before);
    expect(after.slice(before.length).map((c) => [c.id, c.field, c.value])).toEqual([
      ["t1", "completedAt", NOW.toISOString()],
      ["t1", "completedAt", null],
    ]);
  });

  it("undoes a repeating task's completion with Ctrl+Z, putting back its due value", async () => {
    const due = { date: "2025-01-15", time: null, recurrence: WEEKLY };
    const { page, host } = await inInbox({ seed: { tasks: [{ id: "t1", title: "Bins", due }] } });
    const dueText = () => page.locator("li.task .due").textContent();
    const shown = await dueText();

    await page.getByRole("button", { name: "Complete Bins" }).click();
    await expect.poll(dueText).not.toBe(shown);
    await page.keyboard.press("Control+z");
    await expect.poll(dueText).toBe(shown);
    const changes = (await (await logOf(host)).all()).filter((c) => c.field === "due");
    expect(changes.at(-1)?.value).toEqual(due);
    expect(changes).toHaveLength(3);
  });

  it("leaves Ctrl+Z to a text field that has the focus", async () => {
    const { page } = await inInbox({ seed: { tasks: [{ id: "t1", title: "Water plants" }] } });
    await page.getByRole("button", { name: "Complete Water plants" }).click();
    await expect.poll(() => openTitles(page)).toEqual([]);

    const input = page.getByRole("textbox", { name: "Task name" });
    await input.click();
    await input.pressSequentially("abc");
    await input.press("Control+z");
    await page.waitForTimeout(300);
    expect(await openTitles(page)).toEqual([]);

    await input.blur();
    await page.keyboard.press("Control+z");
    await expect.poll(() => openTitles(page)).toEqual(["Water plants"]);
  });

  it("undoes an edit made in the task editor", async () => {
    const { page } = await inInbox({ seed: { tasks: [{ id: "t1", title: "Water plants" }] } });
    await page.locator("li.task .task-title").dblclick();
    const title = page.getByRole("dialog").getByRole("textbox", { name: "Title" });
    await title.fill("Water the ferns");
    await title.press("Enter");
    await expect.poll(() => openTitles(page)).toEqual(["Water the ferns"]);
    await expect.poll(() => toast(page).textContent()).toBe("Task updated");
    if ((await page.getByRole("dialog").count()) > 0) await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("dialog").count()).toBe(0);
    await page.keyboard.press("Control+z");
    await expect.poll(() => openTitles(page)).toEqual(["Water plants"]);
  });

  it("brings back a task deleted in the editor, as a copy with new records", async () => {
    const { page, host } = await inInbox({
      seed: { tasks: [{ id: "t1", title: "Water plants" }] },
    });
    await page.locator("li.task .task-title").dblclick();
    await page.getByRole("dialog").getByRole("button", { name: "Delete" }).click();
    await expect.poll(() => toast(page).textContent()).toBe("Task deleted");
    expect(await openTitles(page)).toEqual([]);
    await page.locator(".toast").getByRole("button", { name: "Undo" }).click();
    await expect.poll(() => openTitles(page)).toEqual(["Water plants"]);
    const changes = await (await logOf(host)).all();
    // The deletion stays; the task is back under an id of its own.
    expect(changes.filter((c) => c.id === "t1").map((c) => [c.field, c.value])).toContainEqual([
      "deleted",
      true,
    ]);
    const copy = changes.find((c) => c.field === "title" && c.id !== "t1");
    expect(copy?.value).toBe("Water plants");
  });
});

describe("undo of project actions", () => {
  const treeRow = (page: Page, name: string) =>
    page.locator("li[data-drop-project]", {
      has: page.locator(".nav-label", { hasText: new RegExp(`^${name}$`) }),
    });
  const seed = {
    projects: [
      { id: "home", name: "Home" },
      { id: "kids", name: "Kids", parentId: "home" },
    ],
    tasks: [{ id: "t1", title: "Paint the fence", projectId: "home" }],
  };

  it("puts an archived project back", async () => {
    app = await openApp({ seed });
    const { page } = app;
    await projectMenuAction(page, "Home", "Archive");
    await treeRow(page, "Home").waitFor({ state: "detached" });
    await expect.poll(() => toast(page).textContent()).toBe("Project archived");
    await page.keyboard.press("Control+z");
    await treeRow(page, "Home").waitFor();
    await treeRow(page, "Kids").waitFor();
  });

  it("brings a deleted project back with its sub-project and tasks", async () => {
    app = await openApp({ seed });
    const { page } = app;
    await projectMenuAction(page, "Home", "Delete");
    await page.getByRole("alertdialog").getByRole("button", { name: "Delete project" }).click();
    await treeRow(page, "Home").waitFor({ state: "detached" });
    await expect.poll(() => toast(page).textContent()).toBe("Project deleted");
    await page.locator(".toast").getByRole("button", { name: "Undo" }).click();
    await treeRow(page, "Home").locator(".project-main").click();
    await treeRow(page, "Kids").waitFor();
    await expect.poll(() => openTitles(page)).toEqual(["Paint the fence"]);
  });
});
