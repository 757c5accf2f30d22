// Task list speed in Debian's chromium: an Inbox of 5,000 open tasks, its
// first render, completing one task, and the frames
// while typing in quick add. Figures only; nothing here passes or fails.
// Run: npx tsx bench/views/run.ts

import type { Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";
import { inboxSeed } from "./inboxSeed";
import { firstInboxRender, keyFrames, NEXT_FRAME, summary } from "./measure";

const TASKS = 5000;
const RUNS = 5;

/** Every third task is due, some at a time. */
const due = (i: number) =>
  i % 3 === 0
    ? { due: { date: "2025-02-01", time: i % 2 ? "09:30" : null, recurrence: null } }
    : {};

/** From the click to the row being gone: completing draws before the host stores it. */
async function completeOne(page: Page, index: number): Promise<{ gone: number; frame: number }> {
  return page.evaluate(`(async () => {
    const row = document.querySelectorAll("li.task:not(.done)")[${index}];
    const id = row.dataset.taskId;
    const seen = new Promise((done) => {
      const observer = new MutationObserver(() => {
        if (!document.querySelector(\`li.task:not(.done)[data-task-id="\${id}"]\`)) {
          observer.disconnect();
          done(performance.now());
        }
      });
      observer.observe(document.querySelector(".main"), { childList: true, subtree: true });
    });
    const start = performance.now();
    row.querySelector("button.check").click();
    const gone = (await seen) - start;
    await ${NEXT_FRAME};
    return { gone, frame: performance.now() - start };
  })()`);
}

buildBrowserUi();
const first: { commit: number; frame: number }[] = [];
const completes: { gone: number; frame: number }[] = [];
const keys: number[] = [];
for (let run = 0; run < RUNS; run++) {
  const app = await openApp({ seed: inboxSeed(TASKS, due) });
  try {
    first.push(await firstInboxRender(app.page, TASKS));
    for (let i = 0; i < 5; i++) completes.push(await completeOne(app.page, 10 + i));
    await app.page.locator(".qa-input").focus();
    keys.push(...(await keyFrames(app.page, "call mom friday 5pm p1")));
  } finally {
    await app.close();
  }
}

console.log(`Inbox of ${TASKS} open tasks, ${RUNS} fresh pages (ms):`);
console.log("  first render, to DOM committed:", summary(first.map((r) => r.commit)));
console.log("  first render, to next frame:   ", summary(first.map((r) => r.frame)));
console.log("  complete one, click to gone:   ", summary(completes.map((r) => r.gone)));
console.log("  the same, to the next frame:   ", summary(completes.map((r) => r.frame)));
console.log(
  "  typing in quick add, per key:  ",
  summary(keys),
  "longest",
  Math.round(Math.max(...keys) * 10) / 10,
);
