// A sync run over a big Inbox in Debian's chromium: "Sync now" (no server
// set) turns the button to "Syncing…" and back, and only the button should
// redraw. Each run is timed over an Inbox of 5,000 open tasks and, as the
// reference, over an empty Inbox; pages alternate. Figures only.
// Run: TALLYFERN_BRIDGE=… npx tsx bench/views/syncRun.ts

import type { Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";
import { inboxSeed } from "./inboxSeed";
import { median, NEXT_FRAME } from "./measure";

const TASKS = 5000;
const PAGES = 5;
const SYNCS = 10;

interface SyncTiming {
  /** Click to "Syncing…" in the DOM. */
  start: number;
  /** Click to "Sync now" back in the DOM, then to the next frame. */
  end: number;
  frame: number;
}

/** One manual sync run, timed from the click on "Sync now". */
function syncOnce(page: Page): Promise<SyncTiming> {
  return page.evaluate(`(async () => {
    const button = [...document.querySelectorAll(".footer-button")].find((b) => b.textContent.includes("Sync now"));
    const marks = {};
    const begin = performance.now();
    const ended = new Promise((done) => {
      const observer = new MutationObserver(() => {
        const text = button.textContent;
        if (marks.start === undefined && text.includes("Syncing")) marks.start = performance.now() - begin;
        if (marks.start !== undefined && text.includes("Sync now")) {
          marks.end = performance.now() - begin;
          observer.disconnect();
          done();
        }
      });
      observer.observe(button, { childList: true, subtree: true, characterData: true });
    });
    button.click();
    await ended;
    await ${NEXT_FRAME};
    marks.frame = performance.now() - begin;
    return marks;
  })()`) as Promise<SyncTiming>;
}

async function timings(tasks: number): Promise<SyncTiming[]> {
  const app = await openApp({ seed: inboxSeed(tasks) });
  try {
    await app.page.locator(".nav-item", { hasText: "Inbox" }).click();
    if (tasks > 0) await app.page.locator("li.task").first().waitFor();
    const runs: SyncTiming[] = [];
    for (let i = 0; i < SYNCS; i++) runs.push(await syncOnce(app.page));
    return runs;
  } finally {
    await app.close();
  }
}

buildBrowserUi();
const big: SyncTiming[] = [];
const reference: SyncTiming[] = [];
for (let page = 0; page < PAGES; page++) {
  big.push(...(await timings(TASKS)));
  reference.push(...(await timings(0)));
}

const round = (n: number) => Math.round(n * 10) / 10;
console.log(`Manual sync run (no server set), ${PAGES} pages × ${SYNCS} runs, medians (ms):`);
for (const key of ["start", "end", "frame"] as const) {
  const a = round(median(big.map((run) => run[key])));
  const b = round(median(reference.map((run) => run[key])));
  console.log(
    `  ${key.padEnd(5)}  ${TASKS} tasks ${a}  empty ${b}  ratio ${Math.round((a / b) * 100) / 100}`,
  );
}
