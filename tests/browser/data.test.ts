// Backup, restore, CSV import and the Markdown export from the settings dialog
// in a real browser: the preview before anything is written, the backup file
// downloaded and restored into a second, empty app, a damaged file refused,
// and the export written into the folder the (stand-in) dialog chose.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";
import { projectMenuAction } from "../support/projectMenu";

const apps: AppPage[] = [];
afterEach(async () => {
  for (const app of apps.splice(0)) await app.close();
});

async function dataSection(page: Page) {
  await page.getByRole("button", { name: "Settings" }).click();
  const dialog = page.getByRole("dialog", { name: "Settings" });
  await dialog.getByRole("button", { name: "Data", exact: true }).click();
  return dialog;
}

const inboxTitles = async (page: Page) => {
  await page.getByRole("button", { name: "Inbox" }).click();
  return page.locator("li.task:not(.done) .task-title").allTextContents();
};

describe("backup and import in the settings", () => {
  it("previews a CSV file, imports it in one go, backs up, and restores into another app", async () => {
    const first = await openApp();
    apps.push(first);
    let dialog = await dataSection(first.page);
    await dialog.getByLabel("CSV file").setInputFiles({
      name: "tasks.csv",
      mimeType: "text/csv",
      buffer: Buffer.from(
        'Content,Priority,Project,Due Date\n"eggs, bacon",1,,2025-03-01\nwater plants,,Garden,\n,2,,\n',
      ),
    });
    const preview = dialog.getByRole("region", { name: "Import preview" });
    await preview.waitFor();
    expect(await preview.textContent()).toContain("2 tasks will be added");
    expect(await preview.textContent()).toContain("New project: Garden.");
    expect(await preview.textContent()).toContain("1 row left out (line 4: no title)");
    await preview.getByRole("button", { name: "Import 2 tasks" }).click();
    await dialog.getByText("Imported 2 tasks.").waitFor();

    const downloading = first.page.waitForEvent("download");
    await dialog.getByRole("button", { name: "Back up" }).click();
    const file = await (await downloading).path();
    await dialog.getByRole("button", { name: "Close settings" }).click();
    expect(await inboxTitles(first.page)).toEqual(["eggs, bacon"]);
    await first.page.locator(".project-main", { hasText: "Garden" }).waitFor();

    const second = await openApp();
    apps.push(second);
    dialog = await dataSection(second.page);
    await dialog.getByLabel("Backup file").setInputFiles(file);
    await dialog.getByText(/^Restored \d+ changes from /).waitFor();
    // A second time adds nothing.
    await dialog.getByLabel("Backup file").setInputFiles(file);
    await dialog.getByText("Everything in this backup was already here.").waitFor();
    await dialog.getByRole("button", { name: "Close settings" }).click();
    expect(await inboxTitles(second.page)).toEqual(["eggs, bacon"]);
    await second.page.locator(".project-main", { hasText: "Garden" }).waitFor();

    // A file cut short is refused, and says so.
    dialog = await dataSection(second.page);
    const bytes = readFileSync(file);
    await dialog.getByLabel("Backup file").setInputFiles({
      name: "cut.jsonl.gz",
      mimeType: "application/gzip",
      buffer: bytes.subarray(0, bytes.length - 30),
    });
    await second.page
      .getByText("This backup is damaged or incomplete; nothing was restored.")
      .first()
      .waitFor();
  });
});

describe("Markdown export from the settings", () => {
  const folders: string[] = [];
  afterEach(() => {
    delete process.env.TALLYFERN_CHOSEN_FOLDER;
    for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
  });

  // The bridge answers the folder dialog with the folder named here; empty is a cancel.
  async function openChoosing(folder: string) {
    process.env.TALLYFERN_CHOSEN_FOLDER = folder;
    const app = await openApp({
      seed: {
        projects: [{ id: "w", name: "Work/Home" }],
        sections: [{ id: "s", name: "Later", projectId: "w" }],
        tasks: [
          { id: "a", title: "buy milk", priority: 1 },
          { id: "b", title: "send report", projectId: "w" },
          { id: "c", title: "plan trip", projectId: "w", sectionId: "s" },
        ],
        pages: [
          {
            id: "p",
            title: "Notes",
            projectId: "w",
            content: JSON.stringify({
              v: 1,
              blocks: [{ id: "x", type: "paragraph", content: [{ type: "text", text: "hello" }] }],
            }),
          },
        ],
      },
    });
    apps.push(app);
    return app;
  }

  it("writes every file into the chosen folder and says where", async () => {
    const folder = mkdtempSync(join(tmpdir(), "tallyfern-export-"));
    folders.push(folder);
    const { page } = await openChoosing(folder);
    const dialog = await dataSection(page);
    await dialog.getByRole("button", { name: "Export as Markdown…" }).click();
    await dialog.getByText(/^Wrote \d+ files into /).waitFor();
    const files = readdirSync(folder, { recursive: true, withFileTypes: true })
      .filter((entry) => entry.isFile())
      .map((entry) => join(entry.parentPath, entry.name).slice(folder.length + 1))
      .sort();
    // A "/" in a project's name never makes a folder of its own.
    expect(files).toEqual(["Inbox.md", "Work Home/Pages/Notes.md", "Work Home/Work Home.md"]);
    expect(await dialog.getByText(/^Wrote/).textContent()).toBe(`Wrote 3 files into ${folder}.`);
    expect(readFileSync(join(folder, "Inbox.md"), "utf8")).toContain("- [ ] buy milk p1");
    const project = readFileSync(join(folder, "Work Home/Work Home.md"), "utf8");
    expect(project).toContain("- [ ] send report\n");
    expect(project).toContain("## Later\n\n- [ ] plan trip");
    expect(readFileSync(join(folder, "Work Home/Pages/Notes.md"), "utf8")).toContain("hello");
  });

  it("writes one project from its menu, saying where in a toast", async () => {
    const folder = mkdtempSync(join(tmpdir(), "tallyfern-export-"));
    folders.push(folder);
    const { page } = await openChoosing(folder);
    await projectMenuAction(page, "Work/Home", "Export as Markdown…");
    await expect
      .poll(() => page.locator(".toast-text").textContent())
      .toBe(`Wrote 2 files into ${folder}.`);
    expect(readdirSync(folder).sort()).toEqual(["Work Home"]);
    expect(readdirSync(join(folder, "Work Home")).sort()).toEqual(["Pages", "Work Home.md"]);
  });

  it("writes nothing and says nothing when the dialog is cancelled", async () => {
    const { page } = await openChoosing("");
    const dialog = await dataSection(page);
    await dialog.getByRole("button", { name: "Export as Markdown…" }).click();
    await expect
      .poll(() => dialog.getByRole("button", { name: "Export calendar" }).isEnabled())
      .toBe(true);
    expect(await dialog.getByRole("status").textContent()).toBe("");
  });
});
