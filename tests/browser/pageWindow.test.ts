// A long page in a real browser draws only the blocks around the view; the
// rest stay in the document. Scrolling never leaves the view empty or makes it
// jump, the caret and keys reach every block, and copying, typing and saving
// see the whole page.
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";
import { storedState } from "../support/storedState";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const AT = "2025-01-01T00:00:00.000Z";
const COUNT = 600;

/** Paragraphs, a heading every 25 blocks and a code block of three lines every 40; a paragraph last. */
const blocks = Array.from({ length: COUNT }, (_, i) => {
  const id = `b${i}`;
  if (i % 40 === 20)
    return {
      id,
      type: "codeBlock",
      props: { language: "text" },
      content: [{ type: "text", text: `code ${i}\nline 2\nline 3` }],
    };
  if (i % 25 === 0)
    return {
      id,
      type: "heading",
      props: { level: 2 },
      content: [{ type: "text", text: `Part ${i}` }],
    };
  return { id, type: "paragraph", content: [{ type: "text", text: `Line ${i}` }] };
});
const texts = blocks.map((block) => block.content[0].text);
const LONG = {
  id: "p1",
  title: "Long",
  projectId: null,
  createdAt: AT,
  order: 1,
  content: JSON.stringify({ v: 1, blocks }),
};

async function openLong(): Promise<Page> {
  app = await openApp({ width: 1000, height: 700, seed: { pages: [LONG] } });
  const { page } = app;
  await page.locator(".sidebar li.page-row .page-main").click();
  await expect
    .poll(() => page.locator(".page-view .bn-block-content").count(), { timeout: 20000 })
    .toBe(COUNT);
  return page;
}

async function storedTexts(): Promise<string[]> {
  const page = (await storedState(app!.host.bridge.invoke)).pages.get("p1")!;
  const { blocks } = JSON.parse(page.content) as { blocks: { content: { text: string }[] }[] };
  return blocks.map((block) => block.content.map((item) => item.text).join(""));
}

/** The block drawn at the middle of the view, its text and its top, and how many are drawn. */
function seen(page: Page) {
  return page.evaluate(() => {
    const main = document.querySelector(".main")!;
    const area = main.getBoundingClientRect();
    const hit = document.elementFromPoint(area.left + area.width / 2, area.top + area.height / 2);
    const block = hit?.closest(".bn-editor > .bn-block-group > .bn-block-outer");
    const drawn = [...document.querySelectorAll(".bn-editor > .bn-block-group > .bn-block-outer")];
    return {
      text: block?.querySelector(".bn-block-content")?.textContent ?? null,
      top: block?.getBoundingClientRect().top ?? 0,
      scrollTop: main.scrollTop,
      drawn: drawn.filter((element) => element.getClientRects().length > 0).length,
    };
  });
}

const settled = (page: Page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));

it("draws a few screenfuls, and scrolling through the page neither empties the view nor jumps", async () => {
  const page = await openLong();
  expect((await seen(page)).drawn).toBeLessThan(COUNT / 2);
  await page.mouse.move(500, 400);
  const jumps: string[] = [];
  for (const delta of [...Array(40).fill(350), ...Array(40).fill(-350)]) {
    const before = await seen(page);
    await page.mouse.wheel(0, delta);
    await settled(page);
    await settled(page);
    const after = await seen(page);
    expect(
      after.text,
      `a block is drawn in view at ${JSON.stringify([before, after])}`,
    ).not.toBeNull();
    const moved = after.scrollTop - before.scrollTop;
    // The block seen before moved by exactly the scroll, wherever it went.
    const now = await page.evaluate(
      (text) =>
        [...document.querySelectorAll(".bn-editor .bn-block-content")]
          .find((block) => block.textContent === text)
          ?.closest(".bn-block-outer")
          ?.getBoundingClientRect().top ?? null,
      before.text,
    );
    if (now !== null && Math.abs(before.top - moved - now) > 1) {
      jumps.push(`${before.text}: ${before.top} → ${now} after scrolling ${moved}`);
    }
  }
  expect(jumps).toEqual([]);
  expect((await seen(page)).drawn).toBeLessThan(COUNT / 2);
});

it("types into a block far down, and the whole page is saved and copied", async () => {
  const page = await openLong();
  await page.locator(".page-view .bn-block-content").last().click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" end");
  // The first block is always drawn, however far down the view is.
  await page.locator(".page-view .bn-block-content").first().click();
  await page.keyboard.press("Home");
  await page.keyboard.type("Top ");
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await page.locator(".page-view .page-save-status", { hasText: /^Saved$/ }).waitFor();
  const expected = texts.map((text, i) =>
    i === 0 ? `Top ${text}` : i === COUNT - 1 ? `${text} end` : text,
  );
  expect(await storedTexts()).toEqual(expected);

  await page.evaluate(() =>
    document.addEventListener("copy", (event) => {
      (window as unknown as { copied: string }).copied = event.clipboardData!.getData("text/plain");
    }),
  );
  // The first press selects the block's text, the second the page.
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Control+c");
  const copied = await page.evaluate(() => (window as unknown as { copied: string }).copied);
  for (const text of [expected[0], expected[300], expected[COUNT - 1]]) {
    expect(copied).toContain(text.split("\n")[0]);
  }
});

it("saves with the caret in the editor in one React commit, the store's", async () => {
  const page = await openLong();
  // Each React commit first walks the focused editor's whole DOM. React tells a devtools
  // hook of every commit; the page loads again to have one from the start.
  await page.addInitScript(() => {
    const hook = {
      commits: 0,
      supportsFiber: true,
      renderers: new Map(),
      inject: () => 1,
      onCommitFiberRoot: () => void (hook.commits += 1),
      onCommitFiberUnmount: () => undefined,
      onPostCommitFiberRoot: () => undefined,
      checkDCE: () => undefined,
    };
    Object.assign(window, { __REACT_DEVTOOLS_GLOBAL_HOOK__: hook });
  });
  await page.reload();
  await page.locator(".sidebar li.page-row .page-main").click();
  const last = page.locator(`.page-view [data-id="b${COUNT - 1}"] .bn-block-content`);
  await last.click();
  await page.keyboard.press("End");
  await page.keyboard.type("x");
  const { commits, shown } = await page.evaluate(async () => {
    const hook = (window as unknown as { __REACT_DEVTOOLS_GLOBAL_HOOK__: { commits: number } })
      .__REACT_DEVTOOLS_GLOBAL_HOOK__;
    const status = document.querySelector(".page-save-status")!;
    const shown: string[] = [];
    const observer = new MutationObserver(() => shown.push(status.textContent ?? ""));
    observer.observe(status, { childList: true, characterData: true, subtree: true });
    const before = hook.commits;
    window.dispatchEvent(new Event("blur"));
    await new Promise<void>((done) => {
      const check = () => (status.textContent === "Saved" ? done() : setTimeout(check, 5));
      check();
    });
    await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    observer.disconnect();
    return { commits: hook.commits - before, shown };
  });
  expect(shown).toEqual(["Saving…", "Saved"]);
  expect(commits).toBe(1);
  expect((await storedTexts())[COUNT - 1]).toBe(`${texts[COUNT - 1]}x`);
});

it("moves the caret with the arrow keys into blocks that were not drawn", async () => {
  const page = await openLong();
  await page.getByText("Line 2", { exact: true }).click();
  await page.keyboard.press("End");
  // Code blocks take three presses each.
  for (let i = 0; i < 160; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.type("!");
  const caret = await page.evaluate(
    () =>
      document.getSelection()?.anchorNode?.parentElement?.closest(".bn-block-content")?.textContent,
  );
  // The caret keeps its column: the mark lands inside the text.
  const index = texts.indexOf(caret!.replace("!", ""));
  expect(index).toBeGreaterThan(120);
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await page.locator(".page-view .page-save-status", { hasText: /^Saved$/ }).waitFor();
  expect(await storedTexts()).toEqual(texts.map((text, i) => (i === index ? caret : text)));
});
