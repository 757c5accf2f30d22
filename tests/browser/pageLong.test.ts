// A long page in a real browser: the editor starts with the first screenfuls
// and appends the rest while the page is idle. The idle moments are held back
// here, so the test sees the page half loaded for as long as it likes.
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
const COUNT = 450;

const blocks = Array.from({ length: COUNT }, (_, i) =>
  i % 50 === 49
    ? {
        id: `b${i}`,
        type: "codeBlock",
        props: { language: "python" },
        content: [{ type: "text", text: `print(${i})` }],
      }
    : { id: `b${i}`, type: "paragraph", content: [{ type: "text", text: `Line ${i}` }] },
);
const LONG = {
  id: "p1",
  title: "Long",
  projectId: null,
  createdAt: AT,
  order: 1,
  content: JSON.stringify({ v: 1, blocks }),
};

/** Idle callbacks wait in a queue until `releaseIdle`. */
async function holdIdle(page: Page) {
  await page.evaluate(() => {
    const held: ((() => void) | null)[] = [];
    Object.assign(window, {
      heldIdle: held,
      requestIdleCallback: (run: () => void) => held.push(run),
      cancelIdleCallback: (handle: number) => {
        held[handle - 1] = null;
      },
    });
  });
}

/** Runs the held idle callbacks, and those they ask for, until none is left. */
async function releaseIdle(page: Page) {
  await page.evaluate(() => {
    const held = (window as unknown as { heldIdle: ((() => void) | null)[] }).heldIdle;
    for (let at = 0; at < held.length; at++) held[at]?.();
  });
}

const shownTexts = (page: Page) =>
  page
    .locator(".page-view .bn-block-content")
    .evaluateAll((shown) =>
      shown.map((block) => (block.querySelector("pre") ?? block).textContent),
    );

async function storedTexts(): Promise<string[]> {
  const page = (await storedState(app!.host.bridge.invoke)).pages.get("p1")!;
  const { blocks } = JSON.parse(page.content) as {
    blocks: { content: { text: string }[] }[];
  };
  return blocks.map((block) => block.content.map((item) => item.text).join(""));
}

it("a save before the last piece writes the whole page, and undo keeps the pieces", async () => {
  app = await openApp({ seed: { pages: [LONG] } });
  const { page } = app;
  await holdIdle(page);
  await page.locator(".sidebar li.page-row .page-main").click();
  const first = page.locator(".page-view .bn-block-content").first();
  await first.waitFor();

  const shown = await shownTexts(page);
  expect(shown.length).toBeGreaterThan(0);
  expect(shown.length).toBeLessThan(COUNT);
  expect(shown).toEqual(blocks.slice(0, shown.length).map((b) => b.content[0].text));

  await first.click();
  await page.keyboard.press("End");
  await page.keyboard.type("!");
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await page.locator(".page-view .page-save-status", { hasText: /^Saved$/ }).waitFor();
  const expected = blocks.map((b, i) => b.content[0].text + (i === 0 ? "!" : ""));
  expect(await storedTexts()).toEqual(expected);

  await releaseIdle(page);
  expect(await shownTexts(page)).toEqual(expected);
  // Code in the appended pieces is coloured too.
  await page
    .locator(".page-view [data-content-type=codeBlock]")
    .last()
    .locator("code span.shiki")
    .first()
    .waitFor();

  await first.click();
  await page.keyboard.press("Control+z");
  await expect.poll(() => shownTexts(page)).toEqual(blocks.map((b) => b.content[0].text));
});

it("selecting all before the last piece selects the whole page", async () => {
  app = await openApp({ seed: { pages: [LONG] } });
  const { page } = app;
  await holdIdle(page);
  await page.locator(".sidebar li.page-row .page-main").click();
  const first = page.locator(".page-view .bn-block-content").first();
  await first.click();
  expect((await shownTexts(page)).length).toBeLessThan(COUNT);

  await page.keyboard.press("Control+a");
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Delete");
  await releaseIdle(page);
  expect(await shownTexts(page)).toEqual([""]);
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await page.locator(".page-view .page-save-status", { hasText: /^Saved$/ }).waitFor();
  expect(await storedTexts()).toEqual([]);
});
