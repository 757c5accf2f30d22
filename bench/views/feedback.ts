// What the app says back, in Debian's chromium over an Inbox of 5,000 open tasks
// and 300 projects: typing in quick add with the live preview, against typing in a
// plain field of the same page; Ctrl+Z to the row back on screen, against x to the
// row gone; and a keystroke in the search palette to its results drawn. Runs
// interleave the measure and its reference. Figures only; nothing passes or fails.
// Run: TALLYFERN_BRIDGE=… npx tsx bench/views/feedback.ts
// With TALLYFERN_UI_BUILT=1 it runs the build already in TALLYFERN_BROWSER_UI, so runs can
// alternate with a build of another tree.

import type { Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";
import { FEEDBACK_PROJECTS, FEEDBACK_TASKS, feedbackSeed } from "./feedbackSeed";
import { NEXT_FRAME, pressUntil, toastSays } from "./measure";

const RUNS = 5;
const LINE = "pay rent on the 1st every month p1 #project-7";

/**
 * For each key typed into the field: keydown to the next frame, and keydown to
 * the end of its input event, when the page's script for it has run (React
 * draws the change within that event).
 */
async function typeInto(
  page: Page,
  selector: string,
  text: string,
): Promise<{ frames: number[]; scripts: number[] }> {
  await page.evaluate(`(() => {
    window.__keyFrames = [];
    window.__keyScripts = [];
    const field = document.querySelector(${JSON.stringify(selector)});
    let pressed = 0;
    field.onkeydown = (event) => {
      const start = event.timeStamp;
      pressed = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.__keyFrames.push(performance.now() - start), 0));
    };
    window.oninput = () => window.__keyScripts.push(performance.now() - pressed);
  })()`);
  await page.locator(selector).fill("");
  await page.locator(selector).focus();
  await page.evaluate("window.__keyScripts = []");
  for (const key of text) {
    await page.keyboard.press(key === " " ? "Space" : key);
    await page.evaluate(NEXT_FRAME);
  }
  return (await page.evaluate(
    "({ frames: window.__keyFrames, scripts: window.__keyScripts })",
  )) as {
    frames: number[];
    scripts: number[];
  };
}

function summary(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const round = (n: number) => Math.round(n * 10) / 10;
  return { median: round(at(0.5)), p99: round(at(0.99)), max: round(sorted.at(-1)!) };
}
const ratio = (a: number[], b: number[], of: "median" | "p99" = "median") =>
  Math.round((summary(a)[of] / summary(b)[of]) * 100) / 100;

if (process.env.TALLYFERN_UI_BUILT !== "1") buildBrowserUi();
const preview: number[] = [];
const plain: number[] = [];
const previewScripts: number[] = [];
const plainScripts: number[] = [];
const undo: number[] = [];
const complete: number[] = [];
const searchKeys: number[] = [];
const searchOpen: number[] = [];
const searchReopen: number[] = [];
for (let run = 0; run < RUNS; run++) {
  const app = await openApp({ seed: feedbackSeed() });
  const { page } = app;
  try {
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.locator("li.task").first().waitFor();
    // The reference: a bare field on the same page, drawn by the same frame.
    await page.evaluate(`(() => {
      const field = document.createElement("input");
      field.id = "plain-field";
      field.style.cssText = "position: fixed; right: 0; bottom: 0; width: 300px";
      document.body.append(field);
    })()`);
    for (let round = 0; round < 2; round++) {
      const typed = await typeInto(page, ".qa-input", LINE);
      preview.push(...typed.frames);
      previewScripts.push(...typed.scripts);
      const bare = await typeInto(page, "#plain-field", LINE);
      plain.push(...bare.frames);
      plainScripts.push(...bare.scripts);
    }
    await page.locator(".qa-input").fill("");
    await page.locator("body").click({ position: { x: 600, y: 680 } });

    for (let i = 0; i < 5; i++) {
      const first = "document.querySelector('li.task.selected .task-title')?.textContent";
      const title = await page.evaluate(first);
      const gone = `![...document.querySelectorAll("li.task:not(.done) .task-title")].some((t) => t.textContent === ${JSON.stringify(title)})`;
      complete.push(await pressUntil(page, "x", gone));
      // Each press starts once the last action is stored, as its toast says.
      await toastSays(page, "Task completed");
      undo.push(await pressUntil(page, "Control+z", `!(${gone})`));
      await toastSays(page, "Undone");
    }

    searchOpen.push(
      await pressUntil(page, "Control+k", "document.querySelector('.search-input') !== null"),
    );
    // The palette draws its results in the render of the keystroke itself.
    searchKeys.push(...(await typeInto(page, ".search-input", "kitchen number 12")).frames);
    await page.keyboard.press("Escape");
    await page.locator(".search-input").waitFor({ state: "detached" });
    searchReopen.push(
      await pressUntil(page, "Control+k", "document.querySelector('.search-input') !== null"),
    );
    await page.keyboard.press("Escape");
  } finally {
    await app.close();
  }
}

console.log(
  `Inbox of ${FEEDBACK_TASKS} open tasks and ${FEEDBACK_PROJECTS} projects, ${RUNS} fresh pages (ms):`,
);
console.log("  quick add with preview, keydown to frame:", summary(preview));
console.log("  plain field, keydown to frame:           ", summary(plain));
console.log("  preview / plain, medians:                ", ratio(preview, plain));
console.log("  preview / plain, p99s:                   ", ratio(preview, plain, "p99"));
console.log("  quick add, keydown to its input handled: ", summary(previewScripts));
console.log("  plain field, the same:                   ", summary(plainScripts));
console.log("  Ctrl+Z to the row back, and a frame:     ", summary(undo));
console.log("  x to the row gone, and a frame:          ", summary(complete));
console.log("  undo / complete, medians:                ", ratio(undo, complete));
console.log("  Ctrl+K, first open (index built after):  ", summary(searchOpen));
console.log("  Ctrl+K, opened again:                    ", summary(searchReopen));
console.log("  palette keystroke to the next frame:     ", summary(searchKeys));
