// The page view in a real browser: writing and reopening a page, the save
// status and its refusals, documents of a newer version, code blocks with
// their language menu and colours, and the icon picker.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openChangeLog } from "../../ui/core/changeLog";
import { DatabaseClient } from "../../ui/core/dbClient";
import { Materializer } from "../../ui/domain/materializer";
import type { Page as StoredPage } from "../../ui/domain/entities";
import { openApp, waitForReady, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const AT = "2025-01-01T00:00:00.000Z";
const TRIP = { id: "p1", title: "Trip", projectId: null, createdAt: AT, order: 1 };

async function stored(id = "p1"): Promise<StoredPage> {
  const log = await openChangeLog(new DatabaseClient(app!.host.bridge.invoke));
  const materializer = new Materializer();
  materializer.add(await log.all());
  return materializer.state().pages.get(id)!;
}

async function openPage(page: Page, title: string) {
  await page
    .locator(".sidebar li.page-row", {
      has: page.locator(".nav-label", { hasText: new RegExp(`^${title}$`) }),
    })
    .locator(".page-main")
    .click();
  await page.locator(`.page-view .page-title[value="${title}"]`).waitFor();
}

const editor = (page: Page) => page.locator(".page-view .bn-editor");
const status = (page: Page) => page.locator(".page-view .page-save-status");

/** The blocks the editor shows, as "type: text". */
const shownBlocks = (page: Page) =>
  page
    .locator(".page-view .bn-block-content")
    .evaluateAll((blocks) =>
      blocks.map((block) => `${block.getAttribute("data-content-type")}: ${block.textContent}`),
    );

async function slash(page: Page, item: string) {
  await page.keyboard.type(`/${item}`);
  await page.locator(".bn-suggestion-menu-item").first().waitFor();
  await page.keyboard.press("Enter");
}

describe("writing a page", () => {
  it("saves title and blocks after a pause and shows them again after a reload", async () => {
    app = await openApp({ seed: { pages: [TRIP] } });
    const { page } = app;
    await openPage(page, "Trip");
    const title = page.locator(".page-view .page-title");
    await title.fill("Trip to Porto");
    await title.press("Enter");
    await page.locator(".page-view .bn-editor[contenteditable=true]").waitFor();
    await page.waitForFunction(() => document.activeElement?.classList.contains("bn-editor"));

    await page.keyboard.type("# Plan");
    await page.keyboard.press("Enter");
    await page.keyboard.type("- bags");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await page.keyboard.type("[] tickets");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await slash(page, "code");
    await page.keyboard.type("const a = 1;");

    await page.getByRole("button", { name: "Code language: Plain text" }).click();
    await page.keyboard.type("java");
    const options = page.getByRole("listbox", { name: "Code language" }).getByRole("option");
    expect(await options.allTextContents()).toEqual(["Java", "JavaScript"]);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "Code language: JavaScript" }).waitFor();

    // The last change (the language) is written after its own pause.
    await expect
      .poll(async () => JSON.parse((await stored()).content).blocks[3]?.props.language, {
        timeout: 5000,
      })
      .toBe("javascript");
    await status(page)
      .filter({ hasText: /^Saved$/ })
      .waitFor();
    const saved = await stored();
    expect(saved.title).toBe("Trip to Porto");
    const content = JSON.parse(saved.content);
    expect(content.blocks.map((block: { type: string }) => block.type)).toEqual([
      "heading",
      "bulletListItem",
      "checkListItem",
      "codeBlock",
    ]);

    await page.reload();
    await waitForReady(page);
    await openPage(page, "Trip to Porto");
    await editor(page).locator("[data-content-type=codeBlock]").waitFor();
    expect(await shownBlocks(page)).toEqual([
      "heading: Plan",
      "bulletListItem: bags",
      "checkListItem: tickets",
      "codeBlock: JavaScriptconst a = 1;",
    ]);
    // Highlighted through the theme's variables: "const" is a keyword.
    const keyword = editor(page).locator("code span", { hasText: /^const$/ });
    await keyword.waitFor();
    expect(await keyword.getAttribute("style")).toContain("var(--code-token-keyword)");
  });
});
