// Backup, restore and CSV import from the settings dialog in a real browser:
// the preview before anything is written, the backup file downloaded and
// restored into a second, empty app, and a damaged file refused.
import { readFileSync } from "node:fs";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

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
