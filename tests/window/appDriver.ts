// Drives the real app window through WebKitWebDriver (Debian's
// webkit2gtk-driver). The app must be a test build (automation compiled in);
// the caller runs under an X server (xvfb-run).

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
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
      async close() {
        await browser.deleteSession().catch(() => undefined);
        driver.kill();
        if (ownDataHome)
          rmSync(dataHome, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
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
