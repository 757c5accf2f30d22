// The window's first moments in a real browser: the frame's outline drawn by the
// entry in the device's appearance, held until the state is loaded, then the
// frame in its place with nothing moved and no frame left blank in between.
import type { Page, Route } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { launchChromium, waitForReady } from "../support/browser";
import { startTestHost, type TestHost } from "../support/testHost";

const RELAY = "**/__tallyfern_relay/host";

let close: (() => Promise<void>) | undefined;
afterEach(async () => {
  await close?.();
  close = undefined;
});

/** A page on a fresh database, with local storage set before its first script. */
async function openPage(storage: Record<string, string>): Promise<{ page: Page; host: TestHost }> {
  const host = await startTestHost(undefined, { memoryTokens: true });
  const browser = await launchChromium();
  close = async () => {
    await browser.close();
    await host.close();
  };
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  await page.addInitScript((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    // Before every painted frame: is anything of the app on the page?
    const frames: string[] = [];
    (window as unknown as { frames_: string[] }).frames_ = frames;
    const look = () => {
      const skeleton = document.getElementById("skeleton") !== null;
      const frame = document.querySelector(".app:not(.skeleton)")?.checkVisibility() ?? false;
      frames.push(skeleton ? (frame ? "both" : "skeleton") : frame ? "frame" : "none");
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, storage);
  return { page, host };
}

/** Every host command waits until `release` is called; `asked` settles at the first. */
async function holdHost(page: Page) {
  const held: Route[] = [];
  let holding = true;
  let asked!: () => void;
  const first = new Promise<void>((done) => (asked = done));
  await page.route(RELAY, (route) => {
    if (!holding) return route.continue();
    held.push(route);
    asked();
  });
  return {
    asked: first,
    async release() {
      holding = false;
      for (const route of held) await route.continue();
    },
  };
}

const box = (page: Page, selector: string) =>
  page.locator(selector).evaluate((element) => {
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x, y, width, height };
  });

/** The outline's parts, each found again in the frame that replaces it. */
const PARTS = [
  ".sidebar",
  ".brand",
  ".add-task-button",
  ".nav-item",
  ".nav-label",
  ".nav-icon svg",
  // Not "Sync now", which the first sync, started with the state, may be relabelling.
  ".footer-button:first-child",
  ".top-bar",
  ".top-bar .icon-button",
];

const boxes = (page: Page, within: string) =>
  page.evaluate(
    ({ parts, within }) =>
      parts.map((part) =>
        [...document.querySelectorAll(`${within} ${part}`)].map((element) => {
          const { x, y, width, height } = element.getBoundingClientRect();
          // The frame's sidebar and top bar hold more than their outline.
          const text = element.matches(".sidebar, .top-bar") ? null : element.textContent;
          return { part, x, y, width, height, text };
        }),
      ),
    { parts: PARTS, within },
  );

describe("start-up", () => {
  it("shows the outline in the chosen appearance until the state is loaded, then the frame over it", async () => {
    const { page, host } = await openPage({
      "tallyfern.theme": "dark",
      "tallyfern.sidebar-width": "300",
    });
    const held = await holdHost(page);
    await page.goto(host.url);
    await page.locator("#skeleton").waitFor();
    expect(await page.locator("html").getAttribute("data-theme")).toBe("dark");
    expect(await page.locator("#skeleton .brand-name").textContent()).toBe("Tallyfern");
    expect(await page.locator("#skeleton").getAttribute("aria-hidden")).toBe("true");
    const outline = await boxes(page, "#skeleton");
    expect((await box(page, "#skeleton .sidebar")).width).toBe(300);
    expect(await page.locator("#skeleton .nav-item.active .nav-label").textContent()).toBe("Today");
    // The store is opening the database; the frame waits for the state rather than
    // showing an empty one first.
    await held.asked;
    expect(await page.locator("main").isVisible()).toBe(false);

    await held.release();
    await waitForReady(page);
    expect(await page.locator("#skeleton").count()).toBe(0);
    // The same parts in the same places, and the same icons in them.
    expect(await boxes(page, ".app")).toEqual(outline);
    expect(outline.flat()).toHaveLength(17);
    const frames = await page.evaluate(() => (window as unknown as { frames_: string[] }).frames_);
    const first = frames.findIndex((seen) => seen !== "none");
    expect(frames[first]).toBe("skeleton");
    expect(frames.slice(first)).not.toContain("none");
    expect(frames.at(-1)).toBe("frame");
  });

  it("keeps a hidden sidebar hidden from the first paint", async () => {
    const { page, host } = await openPage({ "tallyfern.sidebar-hidden": "hidden" });
    const held = await holdHost(page);
    await page.goto(host.url);
    await page.locator("#skeleton").waitFor();
    expect(await page.locator("#skeleton .sidebar").isVisible()).toBe(false);
    expect((await box(page, "#skeleton .top-bar")).x).toBe(0);
    await held.release();
    await waitForReady(page);
    expect(await page.locator(".sidebar").isVisible()).toBe(false);
  });

  it("shows the frame with the reason when the database cannot be opened", async () => {
    const { page, host } = await openPage({});
    await page.route(RELAY, (route) =>
      route.fulfill({ contentType: "application/json", body: '{"err":"disk I/O error"}' }),
    );
    await page.goto(host.url);
    await page.getByText("disk I/O error").waitFor();
    expect(await page.locator("#skeleton").count()).toBe(0);
    expect(await page.locator('main[aria-busy="true"]').count()).toBe(1);
  });
});
