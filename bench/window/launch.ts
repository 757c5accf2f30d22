// Launching the app or the floor window through WebKitWebDriver, and timing
// a cold start from the process's exec, for the window benchmarks.

import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { startBridge } from "../../tests/support/bridgeHost";
import { startApp, type AppSession } from "../../tests/window/appDriver";
import type { Change } from "../../ui/core/change";
import { openLocalDatabase } from "../../ui/core/localDatabase";

export const floorPath = resolve(process.env.TALLYFERN_FLOOR ?? "build/bench/floor");
// The bundle of bench/window/page.ts (scripts/bench-window.sh builds it there).
const pageScript = process.env.TALLYFERN_BENCH_PAGE ?? "build/bench-window/page.js";

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1]!;

// The driver launches whatever TALLYFERN_APP names; the floor takes the app's place.
export async function launch(binary: string, dataHome?: string): Promise<AppSession> {
  const app = process.env.TALLYFERN_APP;
  process.env.TALLYFERN_APP = binary;
  try {
    const session = await startApp(dataHome === undefined ? {} : { dataHome });
    await session.browser.setTimeout({ script: 600000 });
    // The app's skeleton shows the brand at once; its frame only once the state is loaded.
    await session.browser.$(".brand").waitForExist({ timeout: 20000 });
    const shown = () =>
      !document.getElementById("root") ||
      document.querySelector('main[aria-busy="false"]') !== null;
    await session.browser.waitUntil(() => session.browser.execute(shown), { timeout: 120000 });
    return session;
  } finally {
    if (app === undefined) delete process.env.TALLYFERN_APP;
    else process.env.TALLYFERN_APP = app;
  }
}

// A data home whose database holds these changes, written through the bridge.
export async function seededDataHome(changes: readonly Change[]): Promise<string> {
  const dataHome = mkdtempSync(join(tmpdir(), "tallyfern-memory-"));
  const folder = join(dataHome, "dev.tallyfern.desktop");
  mkdirSync(folder, { mode: 0o700 });
  const bridge = startBridge(join(folder, "tallyfern.db"));
  try {
    const log = await openLocalDatabase(bridge.invoke);
    for (let start = 0; start < changes.length; start += 10_000) {
      await log.append(changes.slice(start, start + 10_000));
    }
  } finally {
    await bridge.close();
  }
  return dataHome;
}

// The page's content security policy forbids eval, so the bundle travels as
// the body of the WebDriver script itself.
export function inApp<T>(session: AppSession, name: string, ...args: number[]): Promise<T> {
  return inAppWith(pageScript, session, name, ...args);
}

// The same with another bundle of the in-page script, to compare two builds of it.
export function inAppWith<T>(
  script: string,
  session: AppSession,
  name: string,
  ...args: number[]
): Promise<T> {
  const call =
    `const done = arguments[arguments.length - 1];` +
    `window.tallyfernBench.${name}(...${JSON.stringify(args)})` +
    `.then(done, (e) => done({ error: String(e) }));`;
  return session.browser.executeAsync(`${readFileSync(script, "utf8")}\n${call}`) as Promise<T>;
}

// The same for work longer than one WebDriver request may take: started in the
// page, then its result polled for.
export async function inAppLong<T>(session: AppSession, name: string): Promise<T> {
  await session.browser.execute(
    `${readFileSync(pageScript, "utf8")}\n` +
      `window.benchResult = undefined;` +
      `window.tallyfernBench.${name}().then((r) => { window.benchResult = r; },` +
      ` (e) => { window.benchResult = { error: String(e) }; });`,
  );
  for (;;) {
    const result = await session.browser.execute("return window.benchResult ?? null");
    if (result !== null) return result as T;
    await new Promise((wait) => setTimeout(wait, 1000));
  }
}

// The newest process of that binary the driver launched.
export function pidOf(binary: string): number {
  return Number(execFileSync("pgrep", ["-n", "-f", `${binary} --automation`]).toString());
}

// Wall-clock start of a process: its start in clock ticks since boot, against
// /proc/uptime read beside the wall clock (both 10 ms resolution).
function processStartMs(pid: number): number {
  const ticksPerSecond = 100;
  const now = Date.now();
  const uptimeMs = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]) * 1000;
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const startTicks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
  return now - (uptimeMs - (startTicks / ticksPerSecond) * 1000);
}

/** Where a cold start's time goes inside the page, from its navigation start. */
export const PAGE_STEPS = {
  html: "the HTML arrived",
  paint: "first contentful paint",
  code: "frame's code run",
  built: "state built",
  loaded: "frame with the state",
} as const;

// From the process's start (launched by the driver, whose own start is not
// counted) to the page's first contentful paint and, for the app, to the mark it
// sets once the frame with its state has been painted; and the same steps on the
// page's own clock, which leaves out the launch and so varies less between rounds.
export async function coldStart(binary: string, keptHome?: string) {
  const dataHome = keptHome ?? mkdtempSync(join(tmpdir(), "tallyfern-cold-"));
  const session = await launch(binary, dataHome);
  try {
    const start = processStartMs(pidOf(binary));
    type Steps = Record<keyof typeof PAGE_STEPS, number>;
    const answer = (await session.browser.executeAsync(
      (done: (steps: Steps & { origin: number }) => void) => {
        const at = (name: string) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
        const poll = () => {
          const loaded = at("tallyfern:state-painted");
          // The floor's page has no root for a frame, and no state to load.
          if (!document.getElementById("root") || !Number.isNaN(loaded)) {
            const [navigation] = performance.getEntriesByType("navigation");
            done({
              origin: performance.timeOrigin,
              html: (navigation as PerformanceNavigationTiming | undefined)?.responseEnd ?? NaN,
              paint: at("first-contentful-paint"),
              code: at("tallyfern:frame-code-run"),
              built: at("tallyfern:state-built"),
              loaded,
            });
          } else setTimeout(poll, 10);
        };
        poll();
      },
    )) as Steps & { origin: number };
    // WebDriver answers NaN as null.
    const { origin, ...page } = Object.fromEntries(
      Object.entries(answer).map(([step, at]) => [step, at ?? NaN]),
    ) as typeof answer;
    return { paint: origin + page.paint - start, loaded: origin + page.loaded - start, page };
  } finally {
    await session.close();
    if (keptHome === undefined) rmSync(dataHome, { recursive: true, force: true });
  }
}
