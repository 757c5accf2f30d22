// A page of 2,000 blocks (50 of them code in 5 languages) in Debian's chromium,
// against a page of 20 blocks: opening it once the editor chunk is loaded,
// typing into it, saving it, and the memory it holds. Opens alternate between
// the two pages. Figures only; nothing here passes or fails.
// Run: npx tsx bench/views/pages.ts

import type { Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";
import { longPageDocument } from "./longPage";
import { keyFrames, median, NEXT_FRAME, summary } from "./measure";

const RUNS = 5;
const TYPED = "more notes";
const AT = "2025-01-01T00:00:00.000Z";

interface Opened {
  filled: number;
  all: number;
}

const PAGES = [
  {
    id: "big",
    title: "Big",
    projectId: null,
    createdAt: AT,
    order: 1,
    content: longPageDocument(2000),
  },
  {
    id: "small",
    title: "Small",
    projectId: null,
    createdAt: AT,
    order: 2,
    content: longPageDocument(20),
  },
];

/**
 * From the click on the page's row to its editor painted with the view filled
 * (long pages append the rest while idle), and on to every block in the DOM.
 */
async function open(page: Page, title: string, blocks: number): Promise<Opened> {
  await page.getByRole("button", { name: "Inbox" }).click();
  await page.locator(".page-view").waitFor({ state: "detached" });
  return page.evaluate(`(async () => {
    const row = [...document.querySelectorAll(".sidebar li.page-row")]
      .find((li) => li.querySelector(".nav-label")?.textContent === ${JSON.stringify(title)});
    const start = performance.now();
    const shownBlocks = () => document.querySelectorAll(".page-view .bn-block-content");
    const until = (check) => new Promise((done) => {
      if (check()) return done();
      const observer = new MutationObserver(() => { if (check()) { observer.disconnect(); done(); } });
      observer.observe(document.body, { childList: true, subtree: true });
    });
    row.querySelector(".page-main").click();
    await until(() => {
      const shown = shownBlocks();
      const last = shown[shown.length - 1];
      return shown.length >= ${blocks} || (last !== undefined && last.getBoundingClientRect().top > innerHeight);
    });
    await ${NEXT_FRAME};
    const filled = performance.now() - start;
    await until(() => shownBlocks().length >= ${blocks});
    await ${NEXT_FRAME};
    return { filled, all: performance.now() - start };
  })()`);
}

async function typing(page: Page): Promise<number[]> {
  await page.locator(".page-view .bn-block-content").last().click();
  await page.keyboard.press("Control+End");
  return keyFrames(page, TYPED);
}

interface Saved {
  total: number;
  /** The host's part: from the write handed to the test relay to its answer. */
  write: number;
}

/**
 * From a flush (the window losing focus) to "Saved" shown and the saved state drawn:
 * serialise, write, fold in, draw. The status is written straight into its element, before
 * React draws the store's change in the same turn, so the figure ends at the task after it.
 */
async function save(page: Page): Promise<Saved> {
  await page.keyboard.press("x");
  return page.evaluate(`(async () => {
    const status = document.querySelector(".page-save-status");
    const relayed = window.fetch;
    let write = 0;
    window.fetch = async (...args) => {
      const sent = performance.now();
      try { return await relayed(...args); } finally { write += performance.now() - sent; }
    };
    const start = performance.now();
    const saved = new Promise((done) => {
      const observer = new MutationObserver(() => {
        if (status.textContent === "Saved") { observer.disconnect(); setTimeout(done, 0); }
      });
      observer.observe(status, { childList: true, characterData: true, subtree: true });
    });
    window.dispatchEvent(new Event("blur"));
    await saved;
    const total = performance.now() - start;
    window.fetch = relayed;
    return { total, write };
  })()`);
}

/** The page's JavaScript heap after a full collection, in MiB. */
async function heapMiB(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("Performance.enable");
  const { metrics } = await cdp.send("Performance.getMetrics");
  await cdp.detach();
  return (metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0) / 2 ** 20;
}

buildBrowserUi();
const opened = { big: [] as number[], small: [] as number[] };
const complete = { big: [] as number[], small: [] as number[] };
const keys = { big: [] as number[], small: [] as number[] };
const saves = { big: [] as number[], small: [] as number[] };
const pageSides = { big: [] as number[], small: [] as number[] };
const memory: number[] = [];
for (let run = 0; run < RUNS; run++) {
  const app = await openApp({ width: 1200, height: 800, seed: { pages: PAGES } });
  try {
    const { page } = app;
    // The editor chunk and the grammars are fetched once, outside the figures.
    await open(page, "Small", 20);
    await open(page, "Big", 2000);
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.locator(".page-view").waitFor({ state: "detached" });
    const before = await heapMiB(page);
    for (const [title, blocks, key] of [
      ["Big", 2000, "big"],
      ["Small", 20, "small"],
    ] as const) {
      const { filled, all } = await open(page, title, blocks);
      opened[key].push(filled);
      complete[key].push(all);
      if (key === "big") memory.push((await heapMiB(page)) - before);
      keys[key].push(...(await typing(page)));
      const { total, write } = await save(page);
      saves[key].push(total);
      pageSides[key].push(total - write);
    }
  } finally {
    await app.close();
  }
}

const ratio = (a: number[], b: number[]) => Math.round((median(a) / median(b)) * 100) / 100;
console.log(`${RUNS} fresh pages, editor chunk loaded, click to the view filled (ms):`);
console.log("  open 2,000 blocks:           ", summary(opened.big));
console.log("  open 20 blocks (reference):  ", summary(opened.small));
console.log("  ratio of medians:            ", ratio(opened.big, opened.small));
console.log("Opening, click to every block in the DOM (ms):");
console.log("  2,000 blocks:                ", summary(complete.big));
console.log("  20 blocks (reference):       ", summary(complete.small));
console.log("Typing, keydown to next frame (ms):");
console.log("  2,000 blocks:                ", summary(keys.big));
console.log("  20 blocks (reference):       ", summary(keys.small));
console.log("  ratio of medians:            ", ratio(keys.big, keys.small));
console.log('Flush to "Saved" shown (ms):');
console.log("  2,000 blocks:                ", summary(saves.big));
console.log("  20 blocks (reference):       ", summary(saves.small));
console.log("  ratio of medians:            ", ratio(saves.big, saves.small));
console.log("  of which in the page (all but the host's write):");
console.log("  2,000 blocks:                ", summary(pageSides.big));
console.log("  20 blocks (reference):       ", summary(pageSides.small));
console.log("  ratio of medians:            ", ratio(pageSides.big, pageSides.small));
console.log("JS heap with the 2,000-block page open, above the Inbox (MiB):", summary(memory));
