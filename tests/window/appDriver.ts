// Drives the real app window through WebKitWebDriver (Debian's
// webkit2gtk-driver). The app must be a test build (automation compiled in);
// the caller runs under an X server (xvfb-run).

import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { remote } from "webdriverio";

export interface AppSession {
  browser: WebdriverIO.Browser;
  /** XDG_DATA_HOME of the app; its database is dataHome/dev.tallyfern.desktop/tallyfern.db. */
  dataHome: string;
  dbPath: string;
  close(): Promise<void>;
}

export function appPath(): string {
  return resolve(process.env.TALLYFERN_APP ?? "build/test/host/app/tallyfern");
}

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => done(typeof address === "object" && address ? address.port : 0));
    });
  });
}

/** The process ids below pid (the app and its web processes, for the driver). */
function descendants(pid: number): number[] {
  let children: number[] = [];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      const text = readFileSync(`/proc/${pid}/task/${task}/children`, "utf8");
      children = children.concat(text.split(" ").filter(Boolean).map(Number));
    }
  } catch {
    return []; // already gone
  }
  return children.flatMap((child) => [child, ...descendants(child)]);
}

/** Waits until none of pids runs: their folders can be removed without a late write. */
async function waitForExit(pids: number[], timeoutMs = 15000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (pids.some((pid) => existsSync(`/proc/${pid}`)) && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function waitForDriver(port: number, driver: ChildProcess): Promise<void> {
  for (let i = 0; i < 100; i++) {
    if (driver.exitCode !== null) throw new Error("WebKitWebDriver exited");
    try {
      const reply = await fetch(`http://127.0.0.1:${port}/status`);
      if (reply.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("WebKitWebDriver did not start");
}

export async function startApp(
  options: { dataHome?: string; env?: Record<string, string> } = {},
): Promise<AppSession> {
  const ownDataHome = options.dataHome === undefined;
  const dataHome = options.dataHome ?? mkdtempSync(join(tmpdir(), "tallyfern-window-"));
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, ...options.env, XDG_DATA_HOME: dataHome },
    stdio: "ignore",
  });
  try {
    await waitForDriver(port, driver);
    const browser = await remote({
      hostname: "127.0.0.1",
      port,
      logLevel: "silent",
      connectionRetryTimeout: 20000,
      connectionRetryCount: 0,
      capabilities: {
        "wdio:enforceWebDriverClassic": true,
        "webkitgtk:browserOptions": { binary: appPath(), args: ["--automation"] },
      } as WebdriverIO.Capabilities,
    });
    return {
      browser,
      dataHome,
      dbPath: join(dataHome, "dev.tallyfern.desktop", "tallyfern.db"),
      // Returns once the app and its web processes have exited.
      async close() {
        const started = driver.pid === undefined ? [] : [driver.pid, ...descendants(driver.pid)];
        await browser.deleteSession().catch(() => undefined);
        driver.kill();
        await waitForExit(started);
        if (ownDataHome) rmSync(dataHome, { recursive: true, force: true });
      },
    };
  } catch (error) {
    driver.kill();
    throw error;
  }
}

/** startApp, returning once the page has drawn the app on its opened database. */
export async function startReadyApp(
  options: Parameters<typeof startApp>[0] = {},
): Promise<AppSession> {
  const session = await startApp(options);
  try {
    await session.browser.$('main[aria-busy="false"]').waitForExist({ timeout: 20000 });
    return session;
  } catch (error) {
    await session.close();
    throw error;
  }
}
