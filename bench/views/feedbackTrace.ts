// Where "x" and Ctrl+Z spend their time over the feedback benchmark's Inbox of
// 5,000 open tasks and 300 projects: a CPU profile of the page's script, by
// function, the browser's own work (style, layout, paint) from a trace, and a
// few presses' moments (each host call, the first DOM change, the frame).
// Build the interface unminified for readable names:
//   VITE_TALLYFERN_RELAY=1 npx vite build --minify false --outDir $PWD/build/trace-ui
// Run: TALLYFERN_BRIDGE=… TALLYFERN_BROWSER_UI=build/trace-ui npx tsx bench/views/feedbackTrace.ts
import type { CDPSession, Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { feedbackSeed } from "./feedbackSeed";
import { pressUntil, toastSays } from "./measure";

const PAIRS = 10;

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
  children?: number[];
}
interface Profile {
  nodes: ProfileNode[];
  samples: number[];
  timeDeltas: number[];
}

function frameName({ callFrame: { functionName, url, lineNumber } }: ProfileNode): string {
  return `${functionName || "(anonymous)"} ${url.split("/").at(-1)}:${lineNumber + 1}`;
}

/** Self time by function, in ms over all the presses. */
function selfTimes(profile: Profile): [string, number][] {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const totals = new Map<string, number>();
  profile.samples.forEach((id, at) => {
    const name = frameName(byId.get(id)!);
    totals.set(name, (totals.get(name) ?? 0) + (profile.timeDeltas[at + 1] ?? 0) / 1000);
  });
  return [...totals].sort((a, b) => b[1] - a[1]);
}

/** Total time by function, each counted once per sample however deep it recurses. */
function totalTimes(profile: Profile): [string, number][] {
  const parent = new Map<number, number>();
  for (const node of profile.nodes)
    for (const child of node.children ?? []) parent.set(child, node.id);
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const totals = new Map<string, number>();
  profile.samples.forEach((id, at) => {
    const seen = new Set<string>();
    for (let node: number | undefined = id; node !== undefined; node = parent.get(node)) {
      const name = frameName(byId.get(node)!);
      if (seen.has(name)) continue;
      seen.add(name);
      totals.set(name, (totals.get(name) ?? 0) + (profile.timeDeltas[at + 1] ?? 0) / 1000);
    }
  });
  return [...totals].sort((a, b) => b[1] - a[1]);
}

async function presses(page: Page) {
  for (let i = 0; i < PAIRS; i++) {
    const title = await page.evaluate(
      "document.querySelector('li.task.selected .task-title')?.textContent",
    );
    const gone = `![...document.querySelectorAll("li.task:not(.done) .task-title")].some((t) => t.textContent === ${JSON.stringify(title)})`;
    await pressUntil(page, "x", gone);
    await toastSays(page, "Task completed");
    await pressUntil(page, "Control+z", `!(${gone})`);
    await toastSays(page, "Undone");
  }
}

async function traced(cdp: CDPSession, run: () => Promise<void>) {
  const events: { name: string; ph: string; dur?: number; cat: string }[] = [];
  cdp.on("Tracing.dataCollected", ({ value }) =>
    events.push(...(value as unknown as typeof events)),
  );
  const done = new Promise<void>((resolve) => cdp.once("Tracing.tracingComplete", () => resolve()));
  await cdp.send("Tracing.start", {
    categories: "devtools.timeline,v8.execute,blink.user_timing",
    transferMode: "ReportEvents",
  });
  await run();
  await cdp.send("Tracing.end");
  await done;
  const totals = new Map<string, number>();
  for (const event of events) {
    if (event.ph !== "X" || event.dur === undefined) continue;
    totals.set(event.name, (totals.get(event.name) ?? 0) + event.dur / 1000);
  }
  return [...totals].sort((a, b) => b[1] - a[1]).slice(0, 25);
}

/** One press's moments after its keydown: each host call's start and end, the first DOM change, the watched condition, the frame. */
async function phases(page: Page, key: string, condition: string): Promise<string> {
  await page.evaluate(`(() => {
    const log = (window.__phases = []);
    const original = (window.__originalFetch ??= window.fetch);
    window.fetch = async (...args) => {
      const body = JSON.parse(args[1]?.body ?? "{}");
      const at = performance.now();
      const reply = await original(...args);
      const text = await reply.text();
      log.push([body.cmd + " " + (body.args?.sql ?? "").slice(0, 30), at, performance.now()]);
      return new Response(text, { status: reply.status, headers: reply.headers });
    };
    window.__pressed = new Promise((done) => {
      const onKey = (event) => {
        if (["Control", "Meta", "Shift", "Alt"].includes(event.key)) return;
        window.removeEventListener("keydown", onKey, true);
        log.start = event.timeStamp;
        let first = true;
        const observer = new MutationObserver(() => {
          if (first) { log.push(["first DOM change", performance.now()]); first = false; }
          if (!(${condition})) return;
          log.push(["condition", performance.now()]);
          observer.disconnect();
          requestAnimationFrame(() => { log.push(["rAF", performance.now()]); setTimeout(() => { log.push(["frame", performance.now()]); done(); }, 0); });
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
      };
      window.addEventListener("keydown", onKey, true);
    });
  })()`);
  await page.keyboard.press(key);
  return page.evaluate(`window.__pressed.then(() => window.__phases.map(([name, a, b]) =>
    name + " " + (a - window.__phases.start).toFixed(1) + (b ? "–" + (b - window.__phases.start).toFixed(1) : "")).join(" | "))`);
}

const app = await openApp({ seed: feedbackSeed() });
try {
  const { page } = app;
  await page.getByRole("button", { name: "Inbox" }).click();
  await page.locator("li.task").first().waitFor();
  await page.locator("body").click({ position: { x: 600, y: 680 } });
  await presses(page); // warm up
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 50 });
  await cdp.send("Profiler.start");
  await presses(page);
  const { profile } = (await cdp.send("Profiler.stop")) as { profile: Profile };
  const per = (ms: number) => Math.round((ms / (2 * PAIRS)) * 100) / 100;
  console.log(`Per press (ms), ${2 * PAIRS} presses; self time:`);
  for (const [name, ms] of selfTimes(profile).slice(0, 30)) console.log(`  ${per(ms)}\t${name}`);
  console.log("Total time:");
  for (const [name, ms] of totalTimes(profile).slice(0, 200)) console.log(`  ${per(ms)}\t${name}`);
  console.log("Trace events (ms per press):");
  for (const [name, ms] of await traced(cdp, () => presses(page)))
    console.log(`  ${per(ms)}\t${name}`);
  for (let i = 0; i < 3; i++) {
    const title = await page.evaluate(
      "document.querySelector('li.task.selected .task-title')?.textContent",
    );
    const gone = `![...document.querySelectorAll("li.task:not(.done) .task-title")].some((t) => t.textContent === ${JSON.stringify(title)})`;
    console.log("x:", await phases(page, "x", gone));
    await toastSays(page, "Task completed");
    console.log("Ctrl+Z:", await phases(page, "Control+z", `!(${gone})`));
    await toastSays(page, "Undone");
  }
} finally {
  await app.close();
}
