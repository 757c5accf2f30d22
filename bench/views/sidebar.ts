// Sidebar speed in Debian's chromium: 300 projects four levels deep and 1,000
// pages, all expanded. The first render is a page load to the frame's first
// frame, against a reference load of the same records deleted (same reading
// and materialising, empty lists), so the difference is the lists' cost. A
// project drag measures each pointer move from the event to its DOM commit,
// against the same drag over a sidebar of ten projects. Runs interleave.
// Figures only; nothing here passes or fails.
// Run: TALLYFERN_BRIDGE=… npx tsx bench/views/sidebar.ts

import type { Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";

const RUNS = 5;
const AT = "2025-01-01T00:00:00.000Z";

/** 25 top-level projects, 75 below them, 150 below those and 50 at the fourth level. */
function projects(deleted: boolean) {
  const list: Record<string, unknown>[] = [];
  const add = (id: string, parentId: string | null, order: number) =>
    list.push({ id, name: `Project ${id}`, parentId, order, ...(deleted ? { deleted } : {}) });
  for (let a = 0; a < 25; a++) {
    add(`p${a}`, null, a);
    for (let b = 0; b < 3; b++) {
      add(`p${a}-${b}`, `p${a}`, b);
      for (let c = 0; c < 2; c++) {
        add(`p${a}-${b}-${c}`, `p${a}-${b}`, c);
        if (b === 0) add(`p${a}-${b}-${c}-0`, `p${a}-${b}-${c}`, 0);
      }
    }
  }
  return list;
}

/** 250 root pages without a project, each with three sub-pages. */
function pages(deleted: boolean) {
  return Array.from({ length: 1000 }, (_, i) => {
    const root = Math.floor(i / 4);
    const parentId = i % 4 === 0 ? null : `g${root * 4}`;
    return {
      id: `g${i}`,
      title: `Page ${i}`,
      projectId: null,
      parentId,
      createdAt: AT,
      order: i,
      ...(deleted ? { deleted } : {}),
    };
  });
}

/**
 * From the last host answer before the frame is shown to the DOM commit that shows it, and to the
 * frame after it: the state's materialising and the frame's first render with its lists.
 */
async function firstRender(seed: { projects: object[]; pages: object[] }) {
  const app = await openApp({ seed: seed as never });
  try {
    // openApp waits for the shown frame, so the load is timed again from a reload.
    await app.page.addInitScript(() => {
      const marks = window as unknown as { __render: number[]; __reply: number };
      marks.__render = [];
      const original = window.fetch;
      window.fetch = async (...args) => {
        const reply = await original(...args);
        const json = reply.json.bind(reply);
        reply.json = async () => {
          const body: unknown = await json();
          marks.__reply = performance.now();
          return body;
        };
        return reply;
      };
      new MutationObserver((_, observer) => {
        if (!document.querySelector('main[aria-busy="false"]')) return;
        observer.disconnect();
        marks.__render.push(performance.now() - marks.__reply);
        requestAnimationFrame(() =>
          setTimeout(() => marks.__render.push(performance.now() - marks.__reply), 0),
        );
      }).observe(document, { childList: true, subtree: true, attributes: true });
    });
    await app.page.reload();
    await app.page.waitForFunction(
      () => (window as unknown as { __render: number[] }).__render.length === 2,
    );
    const [commit, frame] = (await app.page.evaluate("window.__render")) as number[];
    const rows = await app.page.locator(".sidebar li").count();
    return { commit, frame, rows };
  } finally {
    await app.close();
  }
}

/** Each pointer move of a drag down the tree: from the event to the end of its React work. */
async function dragMoves(page: Page): Promise<number[]> {
  await page.evaluate(() => {
    const moves = ((window as unknown as { __moves: number[] }).__moves = [] as number[]);
    let start = 0;
    window.addEventListener("pointermove", () => (start = performance.now()), { capture: true });
    window.addEventListener(
      "pointermove",
      () => {
        if (!document.body.classList.contains("project-dragging")) return;
        // Posted after the drag's own listener, so it runs after the render that listener asked for.
        const channel = new MessageChannel();
        const from = start;
        channel.port1.onmessage = () => {
          void document.body.offsetHeight;
          moves.push(performance.now() - from);
        };
        channel.port2.postMessage(null);
      },
      { capture: false },
    );
  });
  const rows = page.locator("li[data-drop-project]");
  await page
    .locator(".sidebar-heading", { hasText: "Projects" })
    .evaluate((heading) => heading.scrollIntoView({ block: "start" }));
  await page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 50))),
  );
  const first = (await rows.first().boundingBox())!;
  const last = (await rows.nth(Math.min(11, (await rows.count()) - 1)).boundingBox())!;
  await page.mouse.move(first.x + 40, first.y + first.height / 2);
  await page.mouse.down();
  await page.mouse.move(first.x + 40, first.y + first.height / 2 + 6, { steps: 2 });
  for (let pass = 0; pass < 3; pass++) {
    await page.mouse.move(first.x + 60, last.y + last.height - 2, { steps: 60 });
    await page.mouse.move(first.x + 40, first.y + 2, { steps: 60 });
  }
  await page.keyboard.press("Escape");
  await page.mouse.up();
  return (await page.evaluate("window.__moves")) as number[];
}

async function dragRun(seed: { projects: object[]; pages?: object[] }) {
  const app = await openApp({ seed: seed as never });
  try {
    return await dragMoves(app.page);
  } finally {
    await app.close();
  }
}

function summary(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const round = (n: number) => Math.round(n * 100) / 100;
  return {
    median: round(sorted[Math.floor(sorted.length / 2)]),
    p95: round(sorted[Math.floor(sorted.length * 0.95)]),
    max: round(sorted.at(-1)!),
    n: sorted.length,
  };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];

buildBrowserUi();
const big = { projects: projects(false), pages: pages(false) };
const reference = { projects: projects(true), pages: pages(true) };
const small = { projects: projects(false).slice(0, 10) };
const loads: { big: number; ref: number; bigFrame: number; refFrame: number }[] = [];
const bigMoves: number[] = [];
const smallMoves: number[] = [];
let rows = 0;
for (let run = 0; run < RUNS; run++) {
  const a = await firstRender(big);
  const b = await firstRender(reference);
  rows = a.rows;
  loads.push({ big: a.commit, ref: b.commit, bigFrame: a.frame, refFrame: b.frame });
  bigMoves.push(...(await dragRun(big)));
  smallMoves.push(...(await dragRun(small)));
}

const round = (n: number) => Math.round(n * 10) / 10;
console.log(
  `Sidebar of 300 projects and 1,000 pages (${rows} rows), ${RUNS} interleaved runs (ms):`,
);
console.log(
  "  host's last answer to the frame shown, big / reference:",
  round(median(loads.map((l) => l.big))),
  "/",
  round(median(loads.map((l) => l.ref))),
  "→ lists' cost (median of differences):",
  round(median(loads.map((l) => l.big - l.ref))),
);
console.log(
  "  the same to the next frame:           ",
  round(median(loads.map((l) => l.bigFrame))),
  "/",
  round(median(loads.map((l) => l.refFrame))),
  "→",
  round(median(loads.map((l) => l.bigFrame - l.refFrame))),
);
console.log("  drag pointer move, big sidebar:       ", summary(bigMoves));
console.log("  drag pointer move, ten projects:      ", summary(smallMoves));
console.log(
  "  ratio of medians, big / ten:          ",
  round(summary(bigMoves).median / summary(smallMoves).median),
);
