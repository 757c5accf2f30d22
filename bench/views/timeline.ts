// Today and Upcoming speed in Debian's chromium, each beside the Inbox of the
// same tasks, measured in the same pages, interleaved. Figures only; nothing
// here passes or fails.
// Run: TALLYFERN_BRIDGE=build/test/host/bridge/tallyfern-host-bridge npx tsx bench/views/timeline.ts
//
// Today: 300 timed tasks today and 1,700 overdue (2,000 in the plan): the
// first render, where its main-thread time goes (from a Chromium trace of one
// more showing of each view, kept apart from the timed ones), and each pointer
// move of a block drag (against the same drag on a day of one task). Upcoming: 5,000 tasks over eight weeks: the first
// render, where its main-thread time goes (traced the same way), and a jump to the next week
// (against the same jumps with nothing due).

import type { Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";

const RUNS = Number(process.env.RUNS ?? 5);
// The page's own clock: a fixed one would coarsen performance.now() to whole milliseconds.
const NOW = new Date();

function dayKey(offset: number): string {
  const day = new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() + offset);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

const TODAY = dayKey(0);

const time = (minutes: number) =>
  `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;

/** Timed tasks from `first` minutes on, four minutes apart, 45 minutes long. */
function todaySeed(timed: number, overdue: number, first = 0) {
  return {
    tasks: [
      ...Array.from({ length: timed }, (_, i) => {
        const start = (first + i * 4) % (23 * 60);
        return {
          id: `timed-${i}`,
          title: `Timed task ${i}`,
          due: { date: TODAY, time: time(start), endTime: time(start + 45), recurrence: null },
        };
      }),
      ...Array.from({ length: overdue }, (_, i) => ({
        id: `late-${i}`,
        title: `Overdue task ${i}`,
        due: { date: dayKey(-1 - (i % 30)), time: null, recurrence: null },
      })),
    ],
  };
}

function upcomingSeed(count: number) {
  return {
    tasks: Array.from({ length: count }, (_, i) => ({
      id: `up-${i}`,
      title: `Upcoming task ${i}`,
      due: { date: dayKey(i % 56), time: i % 5 === 0 ? "09:30" : null, recurrence: null },
    })),
  };
}

/** Resolves after the browser has laid out and painted the current DOM. */
const NEXT_FRAME = "new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)))";

/** From the click on a sidebar entry to `ready` holding, committed and then painted. */
async function showView(page: Page, nav: string, ready: string) {
  return (await page.evaluate(`(async () => {
    const start = performance.now();
    let commit = 0;
    const seen = new Promise((done) => {
      const check = () => {
        if (!(${ready})) return false;
        commit = performance.now() - start;
        done();
        return true;
      };
      const observer = new MutationObserver(() => check() && observer.disconnect());
      observer.observe(document.querySelector(".main"), { childList: true, subtree: true });
    });
    [...document.querySelectorAll(".nav-item")].find((b) => b.querySelector(".nav-label")?.textContent === "${nav}").click();
    await seen;
    await ${NEXT_FRAME};
    return { commit, frame: performance.now() - start };
  })()`)) as { commit: number; frame: number };
}

const INBOX_READY = (count: number) =>
  `document.querySelector(".view-subtitle")?.textContent === "${count} tasks" && document.querySelector("li.task")`;
// Blocks are drawn once the visible hours are known, after the first commit.
const TODAY_READY = `document.querySelector(".time-block") && document.querySelector(".plan-row")`;
const UPCOMING_READY = `document.querySelector(".up-day .task")`;

const WORK = ["script", "style", "layout", "paint", "other"] as const;
type Work = Record<(typeof WORK)[number], number>;

const WORK_OF: Record<string, keyof Work> = {
  FunctionCall: "script",
  EvaluateScript: "script",
  EventDispatch: "script",
  TimerFire: "script",
  FireAnimationFrame: "script",
  RunMicrotasks: "script",
  MinorGC: "script",
  MajorGC: "script",
  UpdateLayoutTree: "style",
  Layout: "layout",
  PrePaint: "paint",
  Paint: "paint",
  Layerize: "paint",
  UpdateLayer: "paint",
  Commit: "paint",
};

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  args?: { name?: string };
}

/** The page's main-thread time while `run` runs, split by kind of work, each event by its own time. */
async function traced(page: Page, run: () => Promise<unknown>): Promise<Work> {
  const cdp = await page.context().newCDPSession(page);
  const events: TraceEvent[] = [];
  cdp.on("Tracing.dataCollected", ({ value }) =>
    events.push(...(value as unknown as TraceEvent[])),
  );
  const complete = new Promise((done) => cdp.once("Tracing.tracingComplete", done));
  await cdp.send("Tracing.start", {
    categories: "devtools.timeline,disabled-by-default-devtools.timeline",
    transferMode: "ReportEvents",
  });
  await run();
  await cdp.send("Tracing.end");
  await complete;
  await cdp.detach();

  const mains = events.filter((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
  const onThread = (main: TraceEvent) =>
    events.filter((e) => e.ph === "X" && e.pid === main.pid && e.tid === main.tid);
  // The busiest renderer is the app's.
  const slices = mains
    .map(onThread)
    .sort((a, b) => b.length - a.length)[0]
    .sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
  const work: Work = { script: 0, style: 0, layout: 0, paint: 0, other: 0 };
  const open: { end: number; kind: keyof Work }[] = [];
  for (const slice of slices) {
    const dur = (slice.dur ?? 0) / 1000;
    while (open.length > 0 && open[open.length - 1].end <= slice.ts) open.pop();
    const parent = open[open.length - 1];
    // Nested work counts once, as its own kind: a forced layout inside a script is layout.
    const kind = WORK_OF[slice.name] ?? parent?.kind ?? "other";
    if (parent) work[parent.kind] -= dur;
    work[kind] += dur;
    open.push({ end: slice.ts + (slice.dur ?? 0), kind });
  }
  return work;
}

/** Each pointer move of a drag on the first block, from the event to the block's new place. */
async function dragMoves(page: Page, steps: number): Promise<number[]> {
  return (await page.evaluate(`(async () => {
    const block = document.querySelector(".time-block");
    const box = block.getBoundingClientRect();
    const at = { clientX: box.left + box.width / 2, clientY: box.top + 10, isPrimary: true, button: 0, bubbles: true, pointerId: 1 };
    block.dispatchEvent(new PointerEvent("pointerdown", at));
    const times = [];
    for (let step = 1; step <= ${steps}; step++) {
      // A quarter hour further each time, so each move changes the span.
      const y = at.clientY + step * 14;
      const moved = new Promise((done) => {
        const observer = new MutationObserver(() => { observer.disconnect(); done(); });
        observer.observe(document.querySelector(".day-grid"), { attributes: true, subtree: true, attributeFilter: ["style"] });
      });
      const start = performance.now();
      window.dispatchEvent(new PointerEvent("pointermove", { ...at, clientY: y }));
      await moved;
      times.push(performance.now() - start);
      await ${NEXT_FRAME};
    }
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    return times;
  })()`)) as number[];
}

/** From the click on "Next week" to the strip showing the new anchor, committed. */
async function nextWeek(page: Page): Promise<number> {
  return (await page.evaluate(`(async () => {
    const before = document.querySelector(".up-strip-day.anchor").getAttribute("aria-label");
    const start = performance.now();
    const seen = new Promise((done) => {
      const observer = new MutationObserver(() => {
        const now = document.querySelector(".up-strip-day.anchor")?.getAttribute("aria-label");
        if (now && now !== before) { observer.disconnect(); done(); }
      });
      observer.observe(document.querySelector(".main"), { childList: true, subtree: true, attributes: true });
    });
    document.querySelector('button[aria-label="Next week"]').click();
    await seen;
    return performance.now() - start;
  })()`)) as number;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const round = (n: number) => Math.round(n * 10) / 10;

function line(label: string, values: number[], reference: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  console.log(
    `  ${label.padEnd(34)} median ${round(median(values))} ms (${round(sorted[0])}–${round(sorted.at(-1)!)}),`,
    `reference ${round(median(reference))} ms, ratio ${round(median(values) / median(reference))}`,
  );
}

buildBrowserUi();
const todayFirst: number[] = [];
const todayFrame: number[] = [];
const inboxOfToday: { commit: number; frame: number }[] = [];
const todayWork: Work[] = [];
const inboxWork: Work[] = [];
const moves: number[] = [];
const lonelyMoves: number[] = [];
const upFirst: number[] = [];
const upFrame: number[] = [];
const inboxOfUpcoming: { commit: number; frame: number }[] = [];
const upWork: Work[] = [];
const inboxOfUpcomingWork: Work[] = [];
const jumps: number[] = [];
const emptyJumps: number[] = [];

for (let run = 0; run < RUNS; run++) {
  // Today: the app opens on it, so it is left first and shown again, twice.
  const full = await openApp({ width: 1280, height: 800, seed: todaySeed(300, 1700) });
  try {
    for (let turn = 0; turn < 2; turn++) {
      inboxOfToday.push(await showView(full.page, "Inbox", INBOX_READY(2000)));
      const shown = await showView(full.page, "Today", TODAY_READY);
      todayFirst.push(shown.commit);
      todayFrame.push(shown.frame);
    }
    inboxWork.push(await traced(full.page, () => showView(full.page, "Inbox", INBOX_READY(2000))));
    todayWork.push(await traced(full.page, () => showView(full.page, "Today", TODAY_READY)));
    moves.push(...(await dragMoves(full.page, 8)));
  } finally {
    await full.close();
  }
  const lonely = await openApp({
    width: 1280,
    height: 800,
    // In view at once: the timeline draws only the hours near the visible part.
    seed: todaySeed(1, 0, NOW.getHours() * 60),
  });
  try {
    lonelyMoves.push(...(await dragMoves(lonely.page, 8)));
    // The same jumps over an Upcoming with nothing due.
    await showView(lonely.page, "Upcoming", `document.querySelector(".up-day")`);
    for (let week = 0; week < 7; week++) {
      emptyJumps.push(await nextWeek(lonely.page));
      await lonely.page.evaluate(NEXT_FRAME);
    }
  } finally {
    await lonely.close();
  }

  const ahead = await openApp({ width: 1280, height: 800, seed: upcomingSeed(5000) });
  try {
    for (let turn = 0; turn < 2; turn++) {
      inboxOfUpcoming.push(await showView(ahead.page, "Inbox", INBOX_READY(5000)));
      const shown = await showView(ahead.page, "Upcoming", UPCOMING_READY);
      upFirst.push(shown.commit);
      upFrame.push(shown.frame);
    }
    inboxOfUpcomingWork.push(
      await traced(ahead.page, () => showView(ahead.page, "Inbox", INBOX_READY(5000))),
    );
    upWork.push(await traced(ahead.page, () => showView(ahead.page, "Upcoming", UPCOMING_READY)));
    for (let week = 0; week < 7; week++) {
      jumps.push(await nextWeek(ahead.page));
      await ahead.page.evaluate(NEXT_FRAME);
    }
  } finally {
    await ahead.close();
  }
}

console.log(`Today, 300 timed tasks and 2,000 in the plan; ${RUNS} fresh pages:`);
line(
  "first render, DOM committed",
  todayFirst,
  inboxOfToday.map((r) => r.commit),
);
line(
  "first render, to the next frame",
  todayFrame,
  inboxOfToday.map((r) => r.frame),
);
console.log(
  "  main thread, first render to the next frame, traced:",
  WORK.map(
    (kind) =>
      `${kind} ${round(median(todayWork.map((w) => w[kind])))} ms (Inbox ${round(median(inboxWork.map((w) => w[kind])))})`,
  ).join(", "),
);
line("pointer move while dragging", moves, lonelyMoves);
console.log(`Upcoming, 5,000 tasks over eight weeks; ${RUNS} fresh pages:`);
line(
  "first render, DOM committed",
  upFirst,
  inboxOfUpcoming.map((r) => r.commit),
);
line(
  "first render, to the next frame",
  upFrame,
  inboxOfUpcoming.map((r) => r.frame),
);
console.log(
  "  main thread, first render to the next frame, traced:",
  WORK.map(
    (kind) =>
      `${kind} ${round(median(upWork.map((w) => w[kind])))} ms (Inbox ${round(median(inboxOfUpcomingWork.map((w) => w[kind])))})`,
  ).join(", "),
);
line("jump to the next week", jumps, emptyJumps);
