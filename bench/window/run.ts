// In-window benchmarks: host round trips and storage measured from the page
// of the real app under Xvfb, and cold start to first paint.
// Run: scripts/bench-window.sh

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { appPath, startApp, type AppSession } from "../../tests/window/appDriver";

const pageScript = readFileSync("build/bench-window/page.js", "utf8");

// The page's content security policy forbids eval, so the bundle travels as
// the body of the WebDriver script itself.
function inPage<T>(session: AppSession, name: string, ...args: number[]): Promise<T> {
  const call =
    `const done = arguments[arguments.length - 1];` +
    `window.tallyfernBench.${name}(...${JSON.stringify(args)})` +
    `.then(done, (e) => done({ error: String(e) }));`;
  return session.browser.executeAsync(`${pageScript}\n${call}`) as Promise<T>;
}

async function measureInPage() {
  const session = await startApp();
  try {
    await session.browser.setTimeout({ script: 600000 });
    await session.browser.$(".brand").waitForExist({ timeout: 20000 });
    await inPage(session, "roundTrip", 200); // warm-up
    console.log("db_first SELECT 1 round trip:", await inPage(session, "roundTrip", 2000));
    console.log("db_all 10,000 rows x 5 columns:", await inPage(session, "rows", 10000));
    console.log("change log append and all:", await inPage(session, "changeLog", 10000, 100000));
  } finally {
    await session.close();
  }
}

// Wall-clock start of a process, from /proc (10 ms resolution).
function processStartMs(pid: number): number {
  const ticksPerSecond = 100;
  const bootSeconds = Number(/btime (\d+)/.exec(readFileSync("/proc/stat", "utf8"))![1]);
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const startTicks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
  return bootSeconds * 1000 + (startTicks / ticksPerSecond) * 1000;
}

// Cold start: from the app process's start (launched by the driver) until the
// page's first contentful paint, so the driver's own start-up is not counted.
async function coldStart(runs: number) {
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const dataHome = mkdtempSync(join(tmpdir(), "tallyfern-cold-"));
    const session = await startApp({ dataHome });
    try {
      await session.browser.$(".brand").waitForExist({ timeout: 20000 });
      const paint = (await session.browser.execute(() => {
        const entry = performance.getEntriesByName("first-contentful-paint")[0];
        return entry ? performance.timeOrigin + entry.startTime : Date.now();
      })) as number;
      const pid = Number(
        execFileSync("pgrep", ["-n", "-f", `${appPath()} --automation`]).toString(),
      );
      times.push(paint - processStartMs(pid));
    } finally {
      await session.close();
      rmSync(dataHome, { recursive: true, force: true });
    }
  }
  times.sort((a, b) => a - b);
  console.log(`cold start to first paint over ${runs} starts (ms):`, {
    median: times[Math.floor(runs / 2)],
    min: times[0],
    max: times[runs - 1],
  });
}

console.log("app:", appPath());
await measureInPage();
await coldStart(10);
