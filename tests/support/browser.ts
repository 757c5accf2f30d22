// Debian's chromium driven by playwright-core against a test host.
import { chromium, type Browser, type Page } from "playwright-core";
import type { Seed } from "../../ui/domain/testing/states";
import { storeSeed } from "./storedState";
import { startTestHost, type TestHost } from "./testHost";

export const CHROMIUM_ARGS = [
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.TALLYFERN_CHROMIUM ?? "/usr/bin/chromium",
    args: CHROMIUM_ARGS,
  });
}

export interface AppPage {
  host: TestHost;
  browser: Browser;
  page: Page;
  close(): Promise<void>;
}

/** A fresh database, a fresh browser, and the app loaded with its store ready. */
export async function openApp(
  options: {
    width?: number;
    height?: number;
    colorScheme?: "light" | "dark";
    /** Records stored before the page loads, as if written on another device. */
    seed?: Seed;
    /** Local-storage entries the page starts with. */
    storage?: Record<string, string>;
    /** The page's clock stands still at this moment (its timers still run). */
    now?: Date;
    /** The sync token kept in memory, not in the keyring other tests share. */
    memoryTokens?: boolean;
  } = {},
): Promise<AppPage> {
  const host = await startTestHost(undefined, { memoryTokens: options.memoryTokens });
  if (options.seed) await storeSeed(host.bridge.invoke, options.seed);
  const browser = await launchChromium();
  try {
    // A context of its own: accessibility checks need the page's context.
    const context = await browser.newContext({
      viewport: { width: options.width ?? 1000, height: options.height ?? 700 },
      colorScheme: options.colorScheme ?? "light",
    });
    const page = await context.newPage();
    if (options.storage) {
      await page.addInitScript((entries) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      }, options.storage);
    }
    if (options.now) await page.clock.setFixedTime(options.now);
    await page.goto(host.url);
    await waitForReady(page);
    return {
      host,
      browser,
      page,
      async close() {
        await browser.close();
        await host.close();
      },
    };
  } catch (error) {
    await browser.close();
    await host.close();
    throw error;
  }
}

export async function waitForReady(page: Page): Promise<void> {
  await page.locator('main.main[aria-busy="false"]').waitFor();
}
