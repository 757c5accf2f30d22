// Empty time fields in the real window draw nothing: WebKit fills an empty
// time input with a sample time in grey, which reads like a chosen one.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { storeSeed, withDatabase } from "../support/storedState";
import { startReadyApp, type AppSession } from "./appDriver";
import { pageOrigin } from "./pointer";

let session: AppSession;
const dir = mkdtempSync(join(tmpdir(), "tallyfern-time-fields-"));
const dbPath = join(dir, "dev.tallyfern.desktop", "tallyfern.db");

function todayKey(): string {
  const now = new Date();
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

beforeAll(async () => {
  mkdirSync(join(dir, "dev.tallyfern.desktop"), { recursive: true });
  await withDatabase(dbPath, (invoke) =>
    storeSeed(invoke, {
      tasks: [
        {
          id: "t1",
          title: "gym",
          due: { date: todayKey(), time: "19:00", recurrence: null },
        },
      ],
    }),
  );
  session = await startReadyApp({ dataHome: dir });
});

afterAll(async () => {
  await session?.close();
  rmSync(dir, { recursive: true, force: true });
});

/** The darkest grey (0 black … 1 white) inside the field on screen, its border left out. */
async function darkestInside(selector: string): Promise<number> {
  const { browser } = session;
  const origin = await pageOrigin(browser, { x: 6, y: 6 });
  const box = await browser.execute((selector) => {
    const rect = document.querySelector(selector)!.getBoundingClientRect();
    return { x: rect.left, y: rect.top, width: rect.width, height: rect.height };
  }, selector);
  await browser.executeAsync((done: () => void) =>
    requestAnimationFrame(() => requestAnimationFrame(() => done())),
  );
  const inset = 4;
  const left = Math.ceil(origin.x + box.x + inset);
  const top = Math.ceil(origin.y + box.y + inset);
  const crop = `${Math.floor(box.width - 2 * inset)}x${Math.floor(box.height - 2 * inset)}+${left}+${top}`;
  const minimum = execFileSync("import", [
    "-window",
    "root",
    "-crop",
    crop,
    "-colorspace",
    "gray",
    "-format",
    "%[fx:minima]",
    "info:",
  ]);
  return Number(minimum.toString());
}

describe("empty time fields in the app window", () => {
  it("show no sample time in the task editor and the date picker, and a set time still shows", async () => {
    const { browser } = session;
    await browser.$("nav").$("button*=Today").click();
    await browser.$(".plan-row").click();
    const editor = browser.$(".task-editor");
    await editor.waitForExist();
    const start = '.task-editor input[type="time"]:not([data-empty])';
    const end = '.task-editor input[type="time"][data-empty]';
    await browser.$(end).waitForExist();
    // The start time holds 19:00 and is drawn; the end time is empty and blank.
    expect(await darkestInside(start)).toBeLessThan(0.5);
    expect(await darkestInside(end)).toBeGreaterThan(0.9);

    await editor.$('button[aria-label="Choose due date"]').click();
    await browser.$(".dp-time[data-empty]").waitForExist();
    expect(await darkestInside(".dp-time[data-empty]")).toBeGreaterThan(0.9);
  });
});
