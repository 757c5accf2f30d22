// The page view in a real browser: writing and reopening a page, the save
// status and its refusals, documents of a newer version, code blocks with
// their language menu and colours, and the icon picker.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import type { Page as StoredPage } from "../../ui/domain/entities";
import AxeBuilder from "@axe-core/playwright";
import { SCHEME_IDS } from "../../ui/views/theme/schemes";
import { openApp, waitForReady, type AppPage } from "../support/browser";
import { storedState } from "../support/storedState";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const AT = "2025-01-01T00:00:00.000Z";
const TRIP = { id: "p1", title: "Trip", projectId: null, createdAt: AT, order: 1 };

async function stored(id = "p1"): Promise<StoredPage> {
  return (await storedState(app!.host.bridge.invoke)).pages.get(id)!;
}

async function storedPages(): Promise<StoredPage[]> {
  return [...(await storedState(app!.host.bridge.invoke)).pages.values()];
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

/** Serious and critical accessibility failures inside `scope`, text contrast included. */
async function violations(page: Page, scope: string): Promise<string[]> {
  const result = await new AxeBuilder({ page })
    .withTags(["wcag2a", "wcag2aa", "wcag21aa"])
    .include(scope)
    .analyze();
  return result.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .flatMap((v) => v.nodes.map((node) => `${v.id}: ${node.html} ${node.failureSummary}`));
}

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

/** Pastes plain text into the focused editor as the system clipboard would. */
async function paste(page: Page, text: string) {
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    const event = new ClipboardEvent("paste", {
      clipboardData: data,
      bubbles: true,
      cancelable: true,
    });
    document.activeElement!.dispatchEvent(event);
  }, text);
}

async function focusEditorEnd(page: Page) {
  await page.locator(".page-view .bn-editor[contenteditable=true]").waitFor();
  await page.locator(".page-view .bn-block-content").last().click();
  await page.keyboard.press("Control+End");
}

const SHORT = JSON.stringify({
  v: 1,
  blocks: [{ id: "a", type: "paragraph", content: [{ type: "text", text: "short" }] }],
});

describe("save status and refusals", () => {
  it("refuses a page over the size limit, asks before leaving it, and saves once it fits", async () => {
    // Stored just under the limit, as the editor writes it: five more characters go over.
    const text = (value: string) =>
      JSON.stringify({
        v: 1,
        blocks: [
          {
            id: "a",
            type: "paragraph",
            props: { backgroundColor: "default", textColor: "default", textAlignment: "left" },
            content: [{ type: "text", text: value, styles: {} }],
            children: [],
          },
        ],
      });
    const room = 1_000_000 - text("").length;
    const full = text("x".repeat(room - 2));
    app = await openApp({ seed: { pages: [{ ...TRIP, content: full }] } });
    const { page } = app;
    await openPage(page, "Trip");
    await focusEditorEnd(page);
    await page.keyboard.type("yyyyy");
    await status(page)
      .filter({ hasText: "This page is too large to save. Split it into sub-pages." })
      .waitFor({ timeout: 10000 });
    expect((await stored()).content === full).toBe(true);
    expect(await page.locator(".toast").count()).toBe(0);

    // Leaving asks first; Cancel stays on the page with the edits.
    await page.getByRole("button", { name: "Inbox" }).click();
    const confirm = page.getByRole("alertdialog");
    expect(await confirm.textContent()).toContain("Discard unsaved changes?");
    await confirm.getByRole("button", { name: "Cancel" }).click();
    const shown = await page.locator(".page-view .bn-block-content").textContent();
    expect(shown?.endsWith("xyyyyy")).toBe(true);

    // Deleting some of it and pausing saves, and the status says so.
    await focusEditorEnd(page);
    for (let i = 0; i < 4; i += 1) await page.keyboard.press("Backspace");
    await status(page)
      .filter({ hasText: /^Saved$/ })
      .waitFor({ timeout: 10000 });
    expect((await stored()).content === text("x".repeat(room - 2) + "y")).toBe(true);
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.locator("h1.view-title", { hasText: "Inbox" }).waitFor();
  });

  it("writes what was typed when the user leaves before the pause is over", async () => {
    app = await openApp({ seed: { pages: [{ ...TRIP, content: SHORT }] } });
    const { page } = app;
    await openPage(page, "Trip");
    await focusEditorEnd(page);
    await page.keyboard.type(" and more");
    await page.getByRole("button", { name: "Inbox" }).click();
    await expect
      .poll(async () => JSON.parse((await stored()).content).blocks[0].content[0].text)
      .toBe("short and more");
  });

  it("an empty page that is only looked at writes nothing", async () => {
    app = await openApp({ seed: { pages: [{ ...TRIP, content: "" }] } });
    const { page } = app;
    await openPage(page, "Trip");
    await page.locator(".page-view .bn-editor[contenteditable=true]").click();
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.waitForTimeout(1800);
    expect((await stored()).content).toBe("");
  });
});

describe("moving through a page", () => {
  /** Paragraphs "Line 0" onwards, `count` of them. */
  const lines = (count: number) =>
    JSON.stringify({
      v: 1,
      blocks: Array.from({ length: count }, (_, i) => ({
        id: `b${i}`,
        type: "paragraph",
        content: [{ type: "text", text: `Line ${i}` }],
      })),
    });

  // A short page draws every block, a long one only those near the view.
  it.each([60, 300])(
    "keeps the caret clear of the top bar on the way up, on a page of %i blocks",
    async (count) => {
      app = await openApp({ seed: { pages: [{ ...TRIP, content: lines(count) }] } });
      const { page } = app;
      await openPage(page, "Trip");
      await page.mouse.move(500, 400);
      for (let i = 0; i < 30; i += 1) await page.mouse.wheel(0, 600);
      await page
        .locator(".page-view .bn-inline-content:visible", { hasText: `Line ${count - 3}` })
        .click();
      /** How far the caret's line reaches under the bar, in pixels. */
      const hidden = () =>
        page.evaluate(() => {
          const range = getSelection()!.getRangeAt(0);
          const bar = document.querySelector(".top-bar")!.getBoundingClientRect();
          return Math.max(0, bar.bottom - range.getBoundingClientRect().top);
        });
      const under: string[] = [];
      for (let i = 0; i < 40; i += 1) {
        await page.keyboard.press("ArrowUp");
        if ((await hidden()) > 0) under.push(`ArrowUp ${i + 1}`);
      }
      await page.keyboard.press("PageUp");
      if ((await hidden()) > 0) under.push("PageUp");
      expect(under).toEqual([]);
    },
  );
});

describe("typing into a page just made", () => {
  // Typed at once, without a pause: the new page's title is not there yet when typing starts.
  it.each([
    ["Add sub-page", (page: Page) => page.getByRole("button", { name: "Add sub-page" })],
    ["the sidebar's Add page", (page: Page) => page.getByRole("button", { name: "Add page" })],
  ])("after %s, the title and the first lines take what was typed", async (_, button) => {
    app = await openApp({ seed: { pages: [{ ...TRIP, content: SHORT }] } });
    const { page } = app;
    await openPage(page, "Trip");
    const before = (await storedPages()).length;
    await button(page).click();
    await page.keyboard.type("Kid");
    await page.keyboard.press("Enter");
    await page.keyboard.type("one two");
    await page.keyboard.press("Enter");
    await page.keyboard.type("three");
    await page.locator(".page-view .page-title[value='Kid']").waitFor();
    await expect
      .poll(
        async () => {
          const made = (await storedPages()).filter((stored) => stored.id !== "p1");
          return made.map((stored) => [
            stored.title,
            JSON.parse(stored.content).blocks.map(
              (block: { content: { text: string }[] }) => block.content[0]?.text,
            ),
          ]);
        },
        { timeout: 5000 },
      )
      .toEqual([["Kid", ["one two", "three"]]]);
    expect((await storedPages()).length).toBe(before + 1);
  });
});

describe("documents this version cannot edit", () => {
  const IMAGE = JSON.stringify({
    v: 1,
    blocks: [{ id: "i", type: "image", props: { url: "https://example.com/a.png" } }],
  });

  it.each([
    [
      "an image block",
      IMAGE,
      "This page was saved by a newer version of Tallyfern. Update the app to edit it.",
    ],
    [
      "version 2",
      JSON.stringify({ v: 2, blocks: [] }),
      "This page's content could not be read on this device, so it is not shown and nothing will be saved over it.",
    ],
  ])("%s: a notice instead of the editor, and never rewritten", async (_label, content, notice) => {
    app = await openApp({ seed: { pages: [{ ...TRIP, content }] } });
    const { page } = app;
    await openPage(page, "Trip");
    expect(await page.locator(".page-view .page-notice").textContent()).toBe(notice);
    expect(await page.locator(".page-view .bn-editor").count()).toBe(0);

    // Title and icon still change; the content stays as it was.
    const title = page.locator(".page-view .page-title");
    await title.fill("Renamed");
    await title.press("Enter");
    await expect.poll(async () => (await stored()).title).toBe("Renamed");
    await page.getByRole("button", { name: "Add icon" }).click();
    await page.getByRole("button", { name: "🚀" }).click();
    await expect.poll(async () => (await stored()).icon).toBe("🚀");
    expect((await stored()).content).toBe(content);
  });
});

describe("links, code and icons", () => {
  const PORTO = { id: "p2", title: "Porto", projectId: null, createdAt: AT, order: 2 };

  it("pasting a page address links it, titled with the page or over the selected text", async () => {
    app = await openApp({ seed: { pages: [{ ...TRIP, content: SHORT }, PORTO] } });
    const { page } = app;
    await openPage(page, "Trip");
    await focusEditorEnd(page);
    await page.keyboard.type(" ");
    await paste(page, "  tallyfern://page/p2 ");
    const links = page.locator(".page-view .bn-editor a");
    await links.first().waitFor();
    expect(await links.first().textContent()).toBe("Porto");
    expect(await links.first().getAttribute("href")).toBe("tallyfern://page/p2");

    await page.locator(".page-view .bn-inline-content").getByText("short").dblclick();
    await paste(page, "tallyfern://page/p1");
    await expect.poll(() => links.allTextContents()).toEqual(["short", "Porto"]);
    expect(await links.first().getAttribute("href")).toBe("tallyfern://page/p1");
  });

  it("loads no grammar at start-up, and then only those of the languages shown", async () => {
    const code = (language: string, text: string) => ({
      id: language,
      type: "codeBlock",
      props: { language },
      content: [{ type: "text", text }],
    });
    const content = JSON.stringify({ v: 1, blocks: [code("py", "def f():\n    return 1")] });
    const grammars: string[] = [];
    const GRAMMAR =
      /\/assets\/(python|typescript|javascript|bash|shellscript|rust|go|sql|yaml|json|css|html|c|cpp)-[\w-]+\.js$/;
    app = await openApp({ seed: { pages: [{ ...TRIP, content }] } });
    const { page } = app;
    page.on("request", (request) => {
      const match = GRAMMAR.exec(request.url());
      if (match) grammars.push(match[1]);
    });
    await page.reload();
    await waitForReady(page);
    await page.waitForTimeout(500);
    expect(grammars).toEqual([]);

    await openPage(page, "Trip");
    const keyword = page.locator(".page-view code span", { hasText: /^def$/ });
    await keyword.waitFor();
    expect(await keyword.getAttribute("style")).toContain("var(--code-token-keyword)");
    expect(await page.getByRole("button", { name: "Code language: Python" }).count()).toBe(1);
    expect(grammars).toEqual(["python"]);
  });

  it("colours code from the theme, so every scheme and appearance applies, readably", async () => {
    const content = JSON.stringify({
      v: 1,
      blocks: [
        { id: "h", type: "heading", content: [{ type: "text", text: "Notes" }] },
        { id: "q", type: "quote", content: [{ type: "text", text: "Quoted" }] },
        {
          id: "l",
          type: "paragraph",
          content: [{ type: "link", href: "tallyfern://page/p1", content: "a link" }],
        },
        {
          id: "c",
          type: "checkListItem",
          props: { checked: true },
          content: [{ type: "text", text: "done" }],
        },
        {
          id: "s",
          type: "codeBlock",
          props: { language: "ts" },
          content: [
            {
              type: "text",
              text: "const a = 1;\n// a comment\nexport function f(b: string) {\n  return `${b}!` + a;\n}",
            },
          ],
        },
      ],
    });
    app = await openApp({ seed: { pages: [{ ...TRIP, content }] } });
    const { page } = app;
    const colours: Record<string, string> = {};
    const failures: string[] = [];
    for (const scheme of SCHEME_IDS) {
      for (const mode of ["light", "dark"]) {
        await page.evaluate(
          ([scheme, mode]) => {
            localStorage.setItem("tallyfern.scheme", scheme);
            localStorage.setItem("tallyfern.theme", mode);
          },
          [scheme, mode],
        );
        await page.reload();
        await waitForReady(page);
        await openPage(page, "Trip");
        const keyword = page.locator(".page-view code span", { hasText: /^const$/ });
        await keyword.waitFor();
        colours[`${scheme} ${mode}`] = await keyword.evaluate(
          (span) => getComputedStyle(span).color,
        );
        for (const found of await violations(page, ".page-view")) {
          failures.push(`${scheme} ${mode}: ${found}`);
        }
      }
    }
    for (const scheme of SCHEME_IDS) {
      expect(colours[`${scheme} light`], scheme).not.toBe(colours[`${scheme} dark`]);
    }
    expect(new Set(Object.values(colours)).size).toBeGreaterThanOrEqual(SCHEME_IDS.length);
    expect(failures).toEqual([]);
  });

  it("the language menu filters, keeps the keys to itself and changes the language only on a pick", async () => {
    const content = JSON.stringify({
      v: 1,
      blocks: [
        {
          id: "a",
          type: "codeBlock",
          props: { language: "js" },
          content: [{ type: "text", text: "let a" }],
        },
        {
          id: "b",
          type: "codeBlock",
          props: { language: "cobol" },
          content: [{ type: "text", text: "MOVE" }],
        },
      ],
    });
    app = await openApp({ seed: { pages: [{ ...TRIP, content }] } });
    const { page } = app;
    await openPage(page, "Trip");
    await page.getByRole("button", { name: "Code language: JavaScript" }).click();
    const search = page.getByRole("combobox", { name: "Search languages" });
    await expect
      .poll(() => search.evaluate((field) => field === document.activeElement))
      .toBe(true);
    const list = page.getByRole("listbox", { name: "Code language" });
    expect(await list.locator("[aria-selected=true]").textContent()).toBe("JavaScript");

    await page.keyboard.type("sh");
    expect(await list.getByRole("option").allTextContents()).toEqual(["Bash"]);
    await page.keyboard.type("zzz");
    expect(await list.textContent()).toBe("No matching language");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Escape");
    await list.waitFor({ state: "detached" });
    expect(await page.getByRole("button", { name: "Code language: JavaScript" }).count()).toBe(1);

    // An unknown stored language shows as plain text and is left as stored.
    await page.getByRole("button", { name: "Code language: Plain text" }).waitFor();
    await page.waitForTimeout(1800);
    expect((await stored()).content).toBe(content);

    await page.getByRole("button", { name: "Code language: Plain text" }).click();
    await page.keyboard.type("rust");
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "Code language: Rust" }).waitFor();
    await expect
      .poll(async () => JSON.parse((await stored()).content).blocks[1].props.language, {
        timeout: 10000,
      })
      .toBe("rust");
    expect(JSON.parse((await stored()).content).blocks[0].props.language).toBe("js");
  });

  it("a language menu opened over its own button starts at the current language until the mouse moves", async () => {
    const content = JSON.stringify({
      v: 1,
      blocks: [{ id: "c", type: "codeBlock", props: { language: "ts" }, content: "let x = 1;" }],
    });
    // The smallest window: the menu does not fit above or below and covers the button.
    app = await openApp({ width: 640, height: 420, seed: { pages: [{ ...TRIP, content }] } });
    const { page } = app;
    await openPage(page, "Trip");
    const button = page.getByRole("button", { name: "Code language: TypeScript" });
    await button.click();
    const menu = page.locator(".language-menu");
    const box = (await menu.boundingBox())!;
    const under = (await button.boundingBox())!;
    expect(box.y + box.height).toBeGreaterThan(under.y);
    const active = page.locator(".language-option[aria-selected=true]");
    expect(await active.textContent()).toBe("TypeScript");

    await page.getByRole("option", { name: "Python" }).hover();
    expect(await active.textContent()).toBe("Python");
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "Code language: Python" }).waitFor();
  });

  it("shows where the page lives, unlinks and links its root, copies its link and adds sub-pages", async () => {
    app = await openApp({
      seed: {
        projects: [
          { id: "h", name: "Home", order: 1 },
          { id: "w", name: "Work", order: 2 },
          { id: "a", name: "Admin", order: 3 },
        ],
        pages: [
          { ...TRIP, projectId: "h" },
          { ...PORTO, parentId: "p1", projectId: "h" },
        ],
        pageLinks: [
          { pageId: "p1", projectId: "w" },
          { pageId: "p1", projectId: "a" },
        ],
      },
    });
    const { page } = app;
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.locator(".project-main", { hasText: "Home" }).click();
    await page.getByRole("tab", { name: "Notes" }).click();
    await page.locator('.page-view .page-title[value="Trip"]').waitFor();
    const places = page.getByRole("group", { name: "Where this page shows" });
    const tooltips = () =>
      places
        .locator("button[title]")
        .evaluateAll((buttons) => buttons.map((button) => button.getAttribute("title")));
    expect(await tooltips()).toEqual([
      "Home: Home",
      "Linked in Admin",
      "Unlink from Admin",
      "Linked in Work",
      "Unlink from Work",
    ]);

    await places.getByRole("button", { name: "Unlink from Admin" }).click();
    await expect.poll(tooltips).toEqual(["Home: Home", "Linked in Work", "Unlink from Work"]);
    await places.getByRole("button", { name: "Link", exact: true }).click();
    await page.getByRole("dialog", { name: "Link to project" }).waitFor();
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "Copy link" }).click();
    await page.locator(".toast", { hasText: "Link copied" }).waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe("tallyfern://page/p1");

    // A sub-page shows its root's places, without the root's controls.
    const subPages = page.getByRole("region", { name: "Sub-pages" });
    await subPages.getByRole("button", { name: "Porto" }).click();
    await page.locator('.page-view .page-title[value="Porto"]').waitFor();
    expect(await tooltips()).toEqual(["Home: Home", "Linked in Work"]);
    await subPages.getByRole("button", { name: "Add sub-page" }).click();
    await page.locator('.page-view .page-title[value="Untitled"]').waitFor();
    await expect
      .poll(async () => (await storedPages()).filter((p) => p.parentId === "p2").length)
      .toBe(1);
  });

  it("Change icon in a page's menu opens the picker on that page", async () => {
    app = await openApp({ seed: { pages: [TRIP, PORTO] } });
    const { page } = app;
    await openPage(page, "Porto");
    for (const title of ["Trip", "Trip"]) {
      await page
        .locator(".sidebar li.page-row", {
          has: page.locator(".nav-label", { hasText: new RegExp(`^${title}$`) }),
        })
        .getByRole("button", { name: `Actions for ${title}` })
        .click();
      await page.getByRole("menuitem", { name: "Change icon" }).click();
      const picker = page.getByRole("dialog", { name: "Page icon" });
      await picker.waitFor();
      expect(await page.locator(".page-view .page-title").inputValue()).toBe(title);
      await page.keyboard.press("Escape");
      await picker.waitFor({ state: "detached" });
    }
  });

  it("the icon picker sets a preset, a typed icon, and removes it", async () => {
    app = await openApp({ seed: { pages: [TRIP] } });
    const { page } = app;
    await openPage(page, "Trip");
    await page.getByRole("button", { name: "Add icon" }).click();
    const picker = page.getByRole("dialog", { name: "Page icon" });
    const cells = picker.locator(".icon-cell");
    expect(await cells.count()).toBe(60);
    await expect
      .poll(() => cells.first().evaluate((cell) => cell === document.activeElement))
      .toBe(true);
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("📈");
    await page.keyboard.press("Enter");
    await picker.waitFor({ state: "detached" });
    await expect.poll(async () => (await stored()).icon).toBe("📈");
    const button = page.getByRole("button", { name: "Change icon (📈)" });
    expect(await button.evaluate((element) => element === document.activeElement)).toBe(true);

    await button.click();
    expect(await picker.getByRole("button", { name: "📈" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    const use = picker.getByRole("button", { name: "Use" });
    expect(await use.isDisabled()).toBe(true);
    await picker.getByRole("textbox", { name: "Custom icon" }).fill(" 🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹 ");
    await use.click();
    await expect.poll(async () => (await stored()).icon).toBe("🇵🇹🇵🇹🇵🇹🇵🇹");

    await page.getByRole("button", { name: "Change icon (🇵🇹🇵🇹🇵🇹🇵🇹)" }).click();
    await picker.getByRole("button", { name: "Remove icon" }).click();
    await expect.poll(async () => (await stored()).icon).toBeNull();
    await page.getByRole("button", { name: "Add icon" }).click();
    await page.keyboard.press("Escape");
    await picker.waitFor({ state: "detached" });
    expect(await picker.getByRole("button", { name: "Remove icon" }).count()).toBe(0);
  });
});
