// The task editor and descriptions in a real browser: opening, saving one
// edit of only the changed fields, the description's limit, the due and time
// fields, the pickers' Escape, page links as chips, and quick add with a
// description. Stored changes are read back through the real host.
import AxeBuilder from "@axe-core/playwright";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { DatabaseClient } from "../../ui/core/dbClient";
import type { Seed } from "../../ui/domain/testing/states";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const TASK = { id: "t1", title: "Plan the trip", createdAt: "2025-01-01T00:00:00.000Z" };
const PAGE = { id: "p1", title: "Trip plan", icon: "🧳" };

type StoredChange = { hlc: string; id: string; field: string; value_json: string };

function storedChanges(host: AppPage["host"]): Promise<StoredChange[]> {
  return new DatabaseClient(host.bridge.invoke).getAllAsync<StoredChange>(
    "SELECT hlc, id, field, value_json FROM changes ORDER BY hlc",
  );
}

/** The Markdown of the description written last, if any was. */
async function lastDescription(host: AppPage["host"]): Promise<string | undefined> {
  const written = (await storedChanges(host)).filter((c) => c.field === "description").pop();
  return written && JSON.parse(written.value_json);
}

/** How many statements since `from` appended changes: each append is one statement. */
function appendsSince(host: AppPage["host"], from: number): number {
  return host.bridge.calls
    .slice(from)
    .flatMap((call) => JSON.stringify(call.args).match(/INSERT OR IGNORE INTO changes/g) ?? [])
    .length;
}

async function openInbox(seed: Seed) {
  app = await openApp({ seed });
  const { page } = app;
  await page.getByRole("button", { name: "Inbox" }).click();
  await page.locator("li.task").first().waitFor();
  return app;
}

const dialog = (page: Page) => page.getByRole("dialog", { name: "Edit task" });
const editorArea = (page: Page) => dialog(page).locator(".desc-editor .bn-editor");

/** Into the first block's text: a click below the blocks would start a new one. */
async function clickFirstBlock(page: Page) {
  await editorArea(page).locator(".bn-inline-content").first().click();
}

async function openEditor(page: Page) {
  await page.locator("li.task").first().click();
  await page.keyboard.press("e");
  await editorArea(page).waitFor();
}

async function saveAndWait(page: Page) {
  await dialog(page).getByRole("button", { name: "Save" }).click();
  await dialog(page).waitFor({ state: "detached" });
}

describe("opening the task editor", () => {
  it("opens with e, Enter and a double click, with the title selected; Escape closes it", async () => {
    const { page } = await openInbox({ tasks: [TASK] });
    for (const open of [
      () => page.keyboard.press("e"),
      () => page.keyboard.press("Enter"),
      () => page.locator("li.task").first().dblclick(),
    ]) {
      await page.locator("main h1").click();
      await open();
      const title = dialog(page).getByRole("textbox", { name: "Title" });
      await title.waitFor();
      expect(
        await title.evaluate(
          (input: HTMLInputElement) =>
            document.activeElement === input &&
            input.selectionStart === 0 &&
            input.selectionEnd === input.value.length,
        ),
      ).toBe(true);
      await page.keyboard.press("Escape");
      await dialog(page).waitFor({ state: "detached" });
    }
  });

  it("opens a completed task from its row", async () => {
    const { page } = await openInbox({
      tasks: [TASK, { id: "t2", title: "Done one", completedAt: "2025-01-02T10:00:00.000Z" }],
    });
    await page.locator("li.task.done").dblclick();
    expect(await dialog(page).getByRole("textbox", { name: "Title" }).inputValue()).toBe(
      "Done one",
    );
  });
});

describe("saving", () => {
  it("writes every changed field in one batch, and only those", async () => {
    const { page, host } = await openInbox({
      projects: [{ id: "home", name: "Home" }],
      tasks: [
        { ...TASK, description: "old notes" },
        { id: "t2", title: "Other", createdAt: "2025-01-02T00:00:00.000Z" },
      ],
    });
    await openEditor(page);
    const before = (await storedChanges(host)).length;
    const calls = host.bridge.calls.length;

    await dialog(page).getByRole("textbox", { name: "Title" }).fill("Plan the big trip");
    await editorArea(page).getByText("old notes").click();
    await page.keyboard.press("End");
    await page.keyboard.type(" and more");
    await dialog(page).getByRole("textbox", { name: "Due" }).fill("2030-05-06 17:00");
    await dialog(page).getByRole("combobox", { name: "Priority" }).selectOption("2");
    await dialog(page).getByRole("combobox", { name: "Project" }).selectOption("Home");
    await saveAndWait(page);

    await expect.poll(async () => (await storedChanges(host)).length).toBeGreaterThan(before);
    const written = (await storedChanges(host)).slice(before);
    expect(appendsSince(host, calls)).toBe(1);
    expect(Object.fromEntries(written.map((c) => [c.field, JSON.parse(c.value_json)]))).toEqual({
      title: "Plan the big trip",
      description: "old notes and more",
      due: { date: "2030-05-06", time: "17:00", recurrence: null },
      priority: 2,
      projectId: "home",
      sectionId: null,
    });
    expect(new Set(written.map((c) => c.id))).toEqual(new Set(["t1"]));
  });

  it("refuses a blank title with a message that goes once the title is typed again", async () => {
    const { page, host } = await openInbox({ tasks: [TASK] });
    await openEditor(page);
    const before = (await storedChanges(host)).length;
    const title = dialog(page).getByRole("textbox", { name: "Title" });
    await title.fill("   ");
    await title.press("Enter");
    await dialog(page).getByText("Title is required").waitFor();
    expect((await storedChanges(host)).length).toBe(before);

    await title.fill("Plan the trip again");
    expect(await dialog(page).getByText("Title is required").count()).toBe(0);
    await saveAndWait(page);
  });

  it("writes nothing for a description written as Markdown elsewhere and saved untouched", async () => {
    const markdown =
      "#### Deep heading\n\n- one\n- two\n\n__strong__ and [site](https://example.com)";
    const { page, host } = await openInbox({ tasks: [{ ...TASK, description: markdown }] });
    await openEditor(page);
    // Shown as rich text: the heading (kept to three levels), the list, bold and the link.
    await editorArea(page).locator("h3", { hasText: "Deep heading" }).waitFor();
    expect(await editorArea(page).locator("li, [data-content-type=bulletListItem]").count()).toBe(
      2,
    );
    expect(await editorArea(page).locator("strong").textContent()).toBe("strong");
    expect(await editorArea(page).locator("a").getAttribute("href")).toBe("https://example.com");
    const before = (await storedChanges(host)).length;
    await saveAndWait(page);
    await page.waitForTimeout(300);
    expect((await storedChanges(host)).length).toBe(before);
  });

  it("saves with Cmd/Ctrl+Enter in the description, and 'none' in Due removes the due value", async () => {
    const { page, host } = await openInbox({
      tasks: [{ ...TASK, due: { date: "2030-01-02", time: null, recurrence: null } }],
    });
    await openEditor(page);
    await dialog(page).getByRole("textbox", { name: "Due" }).fill("none");
    await clickFirstBlock(page);
    await page.keyboard.type("call first");
    await page.keyboard.press("Control+Enter");
    await dialog(page).waitFor({ state: "detached" });
    await expect
      .poll(async () => (await storedChanges(host)).filter((c) => c.field === "due").length)
      .toBe(2);
    const last = (field: string) =>
      storedChanges(host).then((all) => all.filter((c) => c.field === field).pop()?.value_json);
    expect(await last("due")).toBe("null");
    expect(await last("description")).toBe('"call first"');
  });

  it("a day picked in the date picker shows in Due and saves with Enter in the title", async () => {
    const now = new Date(2030, 0, 2, 9, 0);
    app = await openApp({ seed: { tasks: [TASK] }, now });
    const { page, host } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    await openEditor(page);
    await dialog(page).getByRole("button", { name: "Choose due date" }).click();
    await page
      .getByRole("dialog", { name: "Choose due date" })
      .getByRole("button", { name: "Tomorrow" })
      .click();
    const due = dialog(page).getByRole("textbox", { name: "Due" });
    await expect.poll(() => due.inputValue()).toBe("2030-01-03");
    await page.keyboard.press("Escape");
    await dialog(page).getByRole("textbox", { name: "Title" }).press("Enter");
    await dialog(page).waitFor({ state: "detached" });
    await expect
      .poll(async () => (await storedChanges(host)).filter((c) => c.field === "due").pop())
      .toMatchObject({
        value_json: JSON.stringify({ date: "2030-01-03", time: null, recurrence: null }),
      });
  });

  it("clearing Time removes the start and end time but keeps the date", async () => {
    const due = { date: "2030-01-02", time: "09:00", endTime: "10:00", recurrence: null };
    const { page, host } = await openInbox({ tasks: [{ ...TASK, due }] });
    await openEditor(page);
    const time = dialog(page).locator("input[type=time]").first();
    expect(await time.inputValue()).toBe("09:00");
    await time.fill("");
    expect(await dialog(page).getByRole("textbox", { name: "Due" }).inputValue()).toBe(
      "2030-01-02",
    );
    expect(await dialog(page).locator("input[type=time]").nth(1).isDisabled()).toBe(true);
    await saveAndWait(page);
    await expect
      .poll(async () => (await storedChanges(host)).filter((c) => c.field === "due").pop())
      .toMatchObject({
        value_json: JSON.stringify({ date: "2030-01-02", time: null, recurrence: null }),
      });
  });

  it("counts from 4500 characters, saves 5000 and refuses 5001", async () => {
    const { page, host } = await openInbox({ tasks: [{ ...TASK, description: "a".repeat(4400) }] });
    await openEditor(page);
    const counter = dialog(page).locator(".char-count");
    const save = dialog(page).getByRole("button", { name: "Save" });
    await clickFirstBlock(page);
    // The caret goes to the end of the text itself: keys like Ctrl+End may land in the
    // editor's empty trailing block, which counts a paragraph break.
    await editorArea(page)
      .locator(".bn-inline-content")
      .first()
      .evaluate((text) => {
        const range = document.createRange();
        range.selectNodeContents(text);
        range.collapse(false);
        document.getSelection()?.removeAllRanges();
        document.getSelection()?.addRange(range);
      });
    await page.keyboard.insertText("b".repeat(99));
    expect(await counter.count()).toBe(0);
    await page.keyboard.insertText("b");
    expect(await counter.textContent()).toBe("4500/5000");
    await page.keyboard.insertText("b".repeat(501));
    expect(await counter.textContent()).toBe("5001/5000");
    expect(await counter.getAttribute("class")).toBe("char-count over");
    await dialog(page).getByText("The description is at most 5000 characters").waitFor();
    expect(await save.isDisabled()).toBe(true);
    await page.keyboard.press("Backspace");
    expect(await counter.textContent()).toBe("5000/5000");
    expect(await save.isDisabled()).toBe(false);
    await saveAndWait(page);
    await expect.poll(() => lastDescription(host)).toBe("a".repeat(4400) + "b".repeat(600));
  });
});

describe("pickers inside the editor", () => {
  it("Escape closes only the open date picker or page picker", async () => {
    const { page } = await openInbox({ tasks: [TASK], pages: [PAGE] });
    await openEditor(page);
    await dialog(page).getByRole("button", { name: "Choose due date" }).click();
    await page.getByRole("dialog", { name: "Choose due date" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("dialog", { name: "Choose due date" }).waitFor({ state: "detached" });
    expect(await dialog(page).count()).toBe(1);

    await dialog(page).getByRole("button", { name: "Insert page link" }).click();
    const picker = page.getByRole("dialog", { name: "Insert page link" });
    await picker.waitFor();
    await page.keyboard.press("Escape");
    await picker.waitFor({ state: "detached" });
    expect(await dialog(page).count()).toBe(1);
    // The focus went back to the description: its editor takes the first Escape to let go of it.
    await expect
      .poll(() => editorArea(page).evaluate((area) => area.contains(document.activeElement)))
      .toBe(true);
    await page.keyboard.press("Escape");
    expect(await dialog(page).count()).toBe(1);
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });
  });

  it("a press on the backdrop closes an open picker first, then the dialog", async () => {
    const { page } = await openInbox({ tasks: [TASK] });
    await openEditor(page);
    await dialog(page).getByRole("button", { name: "Choose due date" }).click();
    const picker = page.getByRole("dialog", { name: "Choose due date" });
    await picker.waitFor();
    await page.mouse.click(5, 5);
    await picker.waitFor({ state: "detached" });
    expect(await dialog(page).count()).toBe(1);
    await page.mouse.click(5, 5);
    await dialog(page).waitFor({ state: "detached" });
  });

  it("the page picker groups pages by place, moves with the arrows and wraps", async () => {
    const { page, host } = await openInbox({
      tasks: [TASK],
      projects: [{ id: "work", name: "Work" }],
      pages: [
        { id: "a", title: "Alpha", createdAt: "2025-01-01T00:00:00.000Z" },
        { id: "b", title: "Beta", projectId: "work", createdAt: "2025-01-02T00:00:00.000Z" },
        {
          id: "g",
          title: "",
          projectId: "work",
          parentId: "b",
          createdAt: "2025-01-03T00:00:00.000Z",
        },
      ],
    });
    await openEditor(page);
    await dialog(page).getByRole("button", { name: "Insert page link" }).click();
    const picker = page.getByRole("dialog", { name: "Insert page link" });
    const groups = await picker
      .getByRole("group")
      .evaluateAll((all) =>
        all.map((group) => [
          group.getAttribute("aria-label"),
          [...group.querySelectorAll("[role=option]")].map((row) => [
            row.textContent,
            (row as HTMLElement).style.paddingLeft,
          ]),
        ]),
      );
    expect(groups).toEqual([
      ["Pages", [["📄Alpha", "8px"]]],
      [
        "Work",
        [
          ["📄Beta", "8px"],
          ["📄Untitled", "24px"],
        ],
      ],
    ]);
    const search = page.getByRole("textbox", { name: "Search pages" });
    const active = () => picker.locator("[role=option][aria-selected=true]").textContent();
    await search.press("ArrowUp");
    expect(await active()).toBe("📄Untitled");
    await search.press("ArrowDown");
    expect(await active()).toBe("📄Alpha");
    await search.press("Tab");
    expect(await search.evaluate((input) => document.activeElement === input)).toBe(true);

    await search.fill("zzz");
    await picker.getByText("No pages match.").waitFor();
    await search.fill(" BET ");
    expect(await active()).toBe("📄Beta");
    await search.press("Enter");
    await picker.waitFor({ state: "detached" });
    await page.keyboard.press("Control+Enter");
    await dialog(page).waitFor({ state: "detached" });
    await expect.poll(() => lastDescription(host)).toBe("[Beta](tallyfern://page/b)");
  });

  it("the page picker says when there are no pages", async () => {
    const { page } = await openInbox({ tasks: [TASK] });
    await openEditor(page);
    await dialog(page).getByRole("button", { name: "Insert page link" }).click();
    await page
      .getByRole("dialog", { name: "Insert page link" })
      .getByText("No pages yet.")
      .waitFor();
  });

  it("a page picked in the picker becomes a chip in the Links row and on the row", async () => {
    const { page, host } = await openInbox({
      tasks: [TASK],
      pages: [PAGE, { id: "p2", title: "Budget" }],
    });
    await openEditor(page);
    await dialog(page).getByRole("button", { name: "Insert page link" }).click();
    const search = page.getByRole("textbox", { name: "Search pages" });
    await search.fill("trip");
    const picker = page.getByRole("dialog", { name: "Insert page link" });
    expect(await picker.getByRole("option").allTextContents()).toEqual(["🧳Trip plan"]);
    await search.press("Enter");
    const chip = dialog(page).getByRole("group", { name: "Links" }).getByRole("button");
    expect(await chip.textContent()).toBe("🧳Trip plan");
    expect(await chip.getAttribute("title")).toBe("Open page: Trip plan");
    await saveAndWait(page);

    const rowChip = page.locator("li.task .task-preview .link-chip");
    await rowChip.waitFor();
    expect(await rowChip.textContent()).toBe("🧳Trip plan");
    expect(await lastDescription(host)).toBe("[Trip plan](tallyfern://page/p1)");
  });
});

describe("link chips on rows", () => {
  it("keep their presses: no row selection, no editor, the link opens", async () => {
    const { page, host } = await openInbox({
      tasks: [
        TASK,
        {
          id: "t2",
          title: "Read up",
          description: "see https://example.com/docs",
          createdAt: "2025-01-02T00:00:00.000Z",
        },
      ],
    });
    const chip = page.locator("li.task", { hasText: "Read up" }).locator(".link-chip");
    expect(await chip.textContent()).toBe("example.com/docs");
    await chip.dblclick();
    await chip.focus();
    await page.keyboard.press("Enter");
    await page.keyboard.press(" ");
    await expect.poll(() => host.openedUrls.length).toBe(4);
    expect(new Set(host.openedUrls)).toEqual(new Set(["https://example.com/docs"]));
    expect(await page.locator("li.task.selected .task-title").textContent()).toBe("Plan the trip");
    expect(await dialog(page).count()).toBe(0);
  });
});

describe("quick add with a description", () => {
  it("adds the task with the description written in the editor as Markdown", async () => {
    const { page, host } = await openInbox({ tasks: [TASK] });
    await page.getByRole("textbox", { name: "Task name" }).fill("Call the bank");
    await page.getByRole("button", { name: "Add description" }).click();
    const editor = page.getByRole("group", { name: "Description" }).locator(".bn-editor");
    await editor.waitFor();
    await expect.poll(() => editor.evaluate((e) => e.contains(document.activeElement))).toBe(true);
    await page.keyboard.type("ask about ");
    await page.keyboard.press("Control+b");
    await page.keyboard.type("fees");
    await page.keyboard.press("Control+Enter");
    await page.locator("li.task", { hasText: "Call the bank" }).waitFor();
    expect(await lastDescription(host)).toBe("ask about **fees**");
    expect(await page.getByRole("button", { name: "Add description" }).count()).toBe(1);
  });

  it("keeps what is typed at once after opening the description for the description", async () => {
    const { page, host } = await openInbox({ tasks: [TASK] });
    await page.getByRole("textbox", { name: "Task name" }).fill("Call bob");
    await page.getByRole("button", { name: "Add description" }).click();
    await page.keyboard.type("first words\ntyped fast");
    const editor = page.getByRole("group", { name: "Description" }).locator(".bn-editor");
    await expect.poll(() => editor.textContent()).toBe("first wordstyped fast");
    await page.keyboard.type(" and after");
    await page.keyboard.press("Control+Enter");
    await page.locator("li.task", { hasText: "Call bob" }).waitFor();
    expect(await lastDescription(host)).toBe("first words\n\ntyped fast and after");
  });

  it("after adding from the description or the Add button, the next line typed at once goes into the text field", async () => {
    const { page, host } = await openInbox({ tasks: [TASK] });
    const name = page.getByRole("textbox", { name: "Task name" });
    const add = page.locator(".quick-add").getByRole("button", { name: "Add task" });
    // Each submit way, then a line whose letters are also shortcuts (e edits, x completes).
    for (const submit of [() => page.keyboard.press("Control+Enter"), () => add.click()]) {
      await name.fill("Call the bank");
      await page.getByRole("button", { name: "Add description" }).click();
      const editor = page.getByRole("group", { name: "Description" }).locator(".bn-editor");
      await editor.waitFor();
      await expect
        .poll(() => editor.evaluate((e) => e.contains(document.activeElement)))
        .toBe(true);
      await page.keyboard.type("ask about fees");
      await submit();
      await page.keyboard.type("next task");
      expect(await name.inputValue()).toBe("next task");
      await page.keyboard.press("Escape");
    }
    await expect
      .poll(() => page.locator("li.task .task-title").allTextContents())
      .toEqual(["Plan the trip", "Call the bank", "Call the bank"]);
    expect(await page.locator(".task-editor").count()).toBe(0);
    expect(await page.locator("li.task.done").count()).toBe(0);
    expect(await lastDescription(host)).toBe("ask about fees");
  });

  it("closing the description empties it and returns to the text field; the counter shows from 4500", async () => {
    const { page, host } = await openInbox({ tasks: [TASK] });
    const name = page.getByRole("textbox", { name: "Task name" });
    await name.fill("Write it up");
    await page.getByRole("button", { name: "Add description" }).click();
    const editor = page.getByRole("group", { name: "Description" }).locator(".bn-editor");
    await editor.waitFor();
    await expect.poll(() => editor.evaluate((e) => e.contains(document.activeElement))).toBe(true);
    await page.keyboard.insertText("x".repeat(4499));
    const counter = page.locator(".quick-add .char-count");
    expect(await counter.count()).toBe(0);
    await page.keyboard.insertText("xx");
    expect(await counter.textContent()).toBe("4501/5000");
    await page.keyboard.insertText("x".repeat(500));
    expect(await counter.getAttribute("class")).toBe("char-count over");
    expect(
      await page.locator(".quick-add").getByRole("button", { name: "Add task" }).isDisabled(),
    ).toBe(true);

    await page.getByRole("button", { name: "Description", exact: true }).click();
    expect(await editor.count()).toBe(0);
    expect(await name.evaluate((input) => document.activeElement === input)).toBe(true);
    await page.getByRole("button", { name: "Add description" }).click();
    await editor.waitFor();
    expect(await editor.textContent()).toBe("");
    await page.keyboard.press("Control+Enter");
    await page.locator("li.task", { hasText: "Write it up" }).waitFor();
    // The emptied description is not written at all.
    expect((await storedChanges(host)).some((c) => c.field === "description")).toBe(false);
  });
});

describe("the description editor", () => {
  it("is loaded only when first used", async () => {
    const { page } = await openInbox({ tasks: [TASK] });
    const scripts = () =>
      page.evaluate(() =>
        performance
          .getEntriesByType("resource")
          .map((entry) => entry.name)
          .filter((name) => name.endsWith(".js")),
      );
    expect((await scripts()).some((name) => name.includes("DescriptionEditor"))).toBe(false);
    await openEditor(page);
    expect((await scripts()).some((name) => name.includes("DescriptionEditor"))).toBe(true);
  });

  it("offers only the allowed blocks in its slash menu, filtered by the query", async () => {
    const { page } = await openInbox({ tasks: [TASK] });
    await openEditor(page);
    await clickFirstBlock(page);
    await page.keyboard.type("/");
    const items = page.locator(".bn-suggestion-menu-item");
    await items.first().waitFor();
    const titles = await items.evaluateAll((all) =>
      all.map((item) => item.querySelector(".bn-mt-suggestion-menu-item-title")?.textContent),
    );
    expect(titles).toEqual([
      "Heading 1",
      "Heading 2",
      "Heading 3",
      "Quote",
      "Numbered List",
      "Bullet List",
      "Check List",
      "Paragraph",
      "Code Block",
      "Divider",
    ]);
    await page.keyboard.type("head");
    await expect.poll(() => items.count()).toBe(3);
    await page.keyboard.type("ing 2");
    await page.keyboard.press("Enter");
    await editorArea(page).locator("h2").waitFor();

    // Inside a word, as in a web address, "/" is only a character.
    await page.keyboard.type("at https://example.com/a ");
    await editorArea(page).locator("a[href='https://example.com/a']").waitFor();
    expect(await items.count()).toBe(0);
  });

  it("opens links only by Cmd/Ctrl click or Open link, and page links after saving", async () => {
    const description = "[docs](https://example.com/docs) and [plan](tallyfern://page/p1)";
    const { page, host } = await openInbox({
      tasks: [{ ...TASK, description }],
      pages: [PAGE],
    });
    await openEditor(page);
    const docs = editorArea(page).locator("a", { hasText: "docs" });
    await docs.click();
    await page.waitForTimeout(200);
    expect(host.openedUrls).toEqual([]);

    const openLink = page.locator(".bn-link-toolbar").getByRole("button", { name: "Open link" });
    await openLink.click();
    await expect.poll(() => host.openedUrls).toEqual(["https://example.com/docs"]);
    await docs.click({ modifiers: ["ControlOrMeta"] });
    await expect.poll(() => host.openedUrls.length).toBe(2);
    expect(await dialog(page).count()).toBe(1);

    // A page link saves the dialog first; a blank title stops both.
    await dialog(page).getByRole("textbox", { name: "Title" }).fill(" ");
    const chip = dialog(page).getByRole("group", { name: "Links" }).getByRole("button", {
      name: "Trip plan",
    });
    await chip.click();
    await dialog(page).getByText("Title is required").waitFor();
    await dialog(page).getByRole("textbox", { name: "Title" }).fill("Plan it");
    await chip.click();
    await dialog(page).waitFor({ state: "detached" });
    await page.locator(".page-view .page-title[value='Trip plan']").waitFor();
    await expect
      .poll(async () => (await storedChanges(host)).filter((c) => c.field === "title").pop())
      .toMatchObject({ value_json: '"Plan it"' });
  });

  it("follows the document's theme at once", async () => {
    const { page } = await openInbox({ tasks: [TASK] });
    await openEditor(page);
    const scheme = () => dialog(page).locator(".bn-container").getAttribute("data-color-scheme");
    for (const theme of ["dark", "light", "dark"]) {
      await page.evaluate(
        (value) => document.documentElement.setAttribute("data-theme", value),
        theme,
      );
      await expect.poll(scheme).toBe(theme);
    }
  });

  it("puts a picked page link after the typed text with a space between", async () => {
    const { page, host } = await openInbox({ tasks: [TASK], pages: [PAGE] });
    await openEditor(page);
    await clickFirstBlock(page);
    await page.keyboard.type("see");
    await dialog(page).getByRole("button", { name: "Insert page link" }).click();
    await page.getByRole("textbox", { name: "Search pages" }).press("Enter");
    await page.keyboard.type("first");
    await page.keyboard.press("Control+Enter");
    await dialog(page).waitFor({ state: "detached" });
    await expect
      .poll(() => lastDescription(host))
      .toBe("see [Trip plan](tallyfern://page/p1) first");
  });

  it("saves a description of only spaces as empty", async () => {
    const { page, host } = await openInbox({ tasks: [{ ...TASK, description: "old" }] });
    await openEditor(page);
    await editorArea(page).getByText("old").click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.type("   ");
    await saveAndWait(page);
    await expect.poll(() => lastDescription(host)).toBe("");
  });
});

describe("when the description editor cannot be loaded", () => {
  it("the task editor shows the text read-only and saves the rest; quick add says so", async () => {
    const { page, host } = await openInbox({ tasks: [{ ...TASK, description: "keep **this**" }] });
    await page.route(/DescriptionEditor-[^/]*\.js$/, (route) => route.abort());
    await page.locator("li.task").first().click();
    await page.keyboard.press("e");
    await dialog(page)
      .getByText(
        "The description editor could not be loaded, so the description is read-only here. Its text is left unchanged.",
      )
      .waitFor();
    expect(await dialog(page).locator(".te-desc-plain").textContent()).toBe("keep **this**");
    const insert = dialog(page).getByRole("button", { name: "Insert page link" });
    expect(await insert.isDisabled()).toBe(true);
    expect(await insert.getAttribute("title")).toBe(
      "The editor could not load, so the description is read-only",
    );
    await dialog(page).getByRole("textbox", { name: "Title" }).fill("Plan again");
    await saveAndWait(page);
    await expect
      .poll(async () => (await storedChanges(host)).filter((c) => c.field === "title").pop())
      .toMatchObject({ value_json: '"Plan again"' });
    expect((await storedChanges(host)).filter((c) => c.field === "description")).toHaveLength(1);

    await page.getByRole("button", { name: "Add description" }).click();
    await page
      .getByText(
        "The description editor could not be loaded. The task is added without a description.",
      )
      .waitFor();
  });
});

describe("deleting", () => {
  it("Delete removes the task at once and closes the dialog", async () => {
    const { page, host } = await openInbox({
      tasks: [TASK, { id: "t2", title: "Keep me", createdAt: "2025-01-02T00:00:00.000Z" }],
    });
    await openEditor(page);
    await dialog(page).getByRole("button", { name: "Delete" }).click();
    await dialog(page).waitFor({ state: "detached" });
    await page.locator("li.task", { hasText: "Plan the trip" }).waitFor({ state: "detached" });
    expect(await page.locator("li.task").allTextContents()).toEqual(["Keep me"]);
    const deleted = (await storedChanges(host)).filter((c) => c.field === "deleted");
    expect(deleted.map((c) => [c.id, c.value_json])).toEqual([["t1", "true"]]);
  });
});

describe("accessibility", () => {
  async function serious(page: Page, include: string, theme: string): Promise<string[]> {
    const result = await new AxeBuilder({ page })
      .withTags(["wcag2a", "wcag2aa", "wcag21aa"])
      .include(include)
      .analyze();
    return result.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .flatMap((v) => v.nodes.map((node) => `${theme} ${v.id}: ${node.target.join(" ")}`));
  }

  it("the task editor, row previews and the quick-add description have no serious violation", async () => {
    const { page } = await openInbox({
      tasks: [
        { ...TASK, description: "**See** [plan](tallyfern://page/p1) and https://example.com" },
        {
          id: "t2",
          title: "Gone",
          description: "[old](tallyfern://page/zz)",
          createdAt: "2025-01-02T00:00:00.000Z",
        },
      ],
      pages: [PAGE],
    });
    await page.getByRole("button", { name: "Add description" }).click();
    await page.locator(".quick-add .bn-editor").waitFor();
    for (const theme of ["light", "dark"]) {
      await page.evaluate(
        (value) => document.documentElement.setAttribute("data-theme", value),
        theme,
      );
      expect(await serious(page, "main", theme)).toEqual([]);
    }
    await openEditor(page);
    for (const theme of ["light", "dark"]) {
      await page.evaluate(
        (value) => document.documentElement.setAttribute("data-theme", value),
        theme,
      );
      expect(await serious(page, ".task-editor", theme)).toEqual([]);
    }
  });
});
