// Task list speed in Debian's chromium: an Inbox of 5,000 open tasks, its
// first render, its re-render after completing one task, and the frames
// while typing in quick add. Figures only; nothing here passes or fails.
// Run: npx tsx bench/views/run.ts

import type { Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";

const TASKS = 5000;
const RUNS = 5;

function inboxSeed(count: number) {
  return {
    tasks: Array.from({ length: count }, (_, i) => ({
      id: `t-${String(i).padStart(5, "0")}`,
      title: `Task number ${i} with a plain title`,
      priority: (i % 4) + 1,
      createdAt: new Date(Date.UTC(2025, 0, 1, 0, 0, i)).toISOString(),
      ...(i % 3 === 0
        ? { due: { date: "2025-02-01", time: i % 2 ? "09:30" : null, recurrence: null } }
        : {}),
    })),
  };
}

/** Resolves after the browser has laid out and painted the current DOM. */
const NEXT_FRAME = "new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)))";

async function firstRender(page: Page): Promise<{ commit: number; frame: number }> {
  return page.evaluate(`(async () => {
    const start = performance.now();
    let commit = 0;
    const seen = new Promise((done) => {
      const observer = new MutationObserver(() => {
        if (document.querySelector(".view-subtitle")?.textContent === "${TASKS} tasks" && document.querySelector("li.task")) {
          commit = performance.now() - start;
          observer.disconnect();
          done();
        }
      });
      observer.observe(document.querySelector(".main"), { childList: true, subtree: true });
    });
    [...document.querySelectorAll(".nav-item")].find((b) => b.textContent.startsWith("Inbox")).click();
    await seen;
    await ${NEXT_FRAME};
    return { commit, frame: performance.now() - start };
  })()`);
}

/** From the host's last answer to the row being gone: the store's reload and the re-render. */
async function completeOne(
  page: Page,
  index: number,
): Promise<{ rerender: number; frame: number; total: number }> {
  return page.evaluate(`(async () => {
    const row = document.querySelectorAll("li.task:not(.done)")[${index}];
    const id = row.dataset.taskId;
    const start = performance.now();
    let rerender = 0, total = 0;
    const seen = new Promise((done) => {
      const observer = new MutationObserver(() => {
        if (!document.querySelector(\`li.task:not(.done)[data-task-id="\${id}"]\`)) {
          const now = performance.now();
          rerender = now - window.__lastHostReply;
          total = now - start;
          observer.disconnect();
          done();
        }
      });
      observer.observe(document.querySelector(".main"), { childList: true, subtree: true });
    });
    row.querySelector("button.check").click();
    await seen;
    const committed = performance.now();
    await ${NEXT_FRAME};
    return { rerender, frame: rerender + performance.now() - committed, total };
  })()`);
}

/** The longest frame around each keystroke in the quick-add field. */
async function typing(page: Page, text: string): Promise<number[]> {
  await page.evaluate(`(() => {
    window.__keyFrames = [];
    document.querySelector(".qa-input").addEventListener("keydown", (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => setTimeout(() => window.__keyFrames.push(performance.now() - start), 0));
    });
  })()`);
  await page.locator(".qa-input").focus();
  for (const key of text) {
    await page.keyboard.press(key === " " ? "Space" : key);
    await page.evaluate(NEXT_FRAME);
  }
  return (await page.evaluate("window.__keyFrames")) as number[];
}

function summary(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const round = (n: number) => Math.round(n * 10) / 10;
  return {
    median: round(sorted[Math.floor(sorted.length / 2)]),
    min: round(sorted[0]),
    max: round(sorted.at(-1)!),
  };
}

buildBrowserUi();
const first: { commit: number; frame: number }[] = [];
const completes: { rerender: number; frame: number; total: number }[] = [];
const keys: number[] = [];
for (let run = 0; run < RUNS; run++) {
  const app = await openApp({ seed: inboxSeed(TASKS) });
  try {
    // Marks when each relayed host answer arrives, so the re-render can be told from the write.
    await app.page.evaluate(`(() => {
      const original = window.fetch;
      window.fetch = async (...args) => {
        const reply = await original(...args);
        const json = reply.json.bind(reply);
        reply.json = async () => { const body = await json(); window.__lastHostReply = performance.now(); return body; };
        return reply;
      };
    })()`);
    first.push(await firstRender(app.page));
    for (let i = 0; i < 5; i++) completes.push(await completeOne(app.page, 10 + i));
    keys.push(...(await typing(app.page, "call mom friday 5pm p1")));
  } finally {
    await app.close();
  }
}

console.log(`Inbox of ${TASKS} open tasks, ${RUNS} fresh pages (ms):`);
console.log("  first render, to DOM committed:", summary(first.map((r) => r.commit)));
console.log("  first render, to next frame:   ", summary(first.map((r) => r.frame)));
console.log("  complete one, re-render:       ", summary(completes.map((r) => r.rerender)));
console.log("  complete one, re-render+frame: ", summary(completes.map((r) => r.frame)));
console.log("  complete one, click to gone:   ", summary(completes.map((r) => r.total)));
console.log(
  "  typing in quick add, per key:  ",
  summary(keys),
  "longest",
  Math.round(Math.max(...keys) * 10) / 10,
);
