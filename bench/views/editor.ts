// The task editor and description previews in Debian's chromium: the Inbox
// of 5,000 tasks with descriptions against the same Inbox without them, the
// task editor opened on a 5,000-character description (the first time, with
// the editor chunk still to fetch, and again), and typing in the description
// editor against typing in the quick-add field. Pages alternate between the
// two Inboxes. Figures only; nothing here passes or fails.
// Run: npx tsx bench/views/editor.ts

import type { Page } from "playwright-core";
import { openApp } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";
import { firstInboxRender, keyFrames, median, summary } from "./measure";

const TASKS = 5000;
const RUNS = 5;
const OPENS = 5;
const TYPED = "notes for the trip";

const DESCRIPTIONS = [
  "Call **Anna** about the [budget](https://example.com/budget/2025) before friday",
  "- packing list\n- [ ] passport\n- [x] tickets, see https://www.example.org/travel/tips",
  "Plain notes that run on for a while, with `code` and _emphasis_ and a link to [the plan](tallyfern://page/p1).",
];

function inboxSeed(withDescriptions: boolean) {
  return {
    pages: [{ id: "p1", title: "Trip plan", icon: "🧳" }],
    tasks: Array.from({ length: TASKS }, (_, i) => ({
      id: `t-${String(i).padStart(5, "0")}`,
      title: `Task number ${i} with a plain title`,
      createdAt: new Date(Date.UTC(2025, 0, 1, 0, 0, i)).toISOString(),
      ...(i === 0
        ? { description: "A long description. ".repeat(250) }
        : withDescriptions
          ? { description: DESCRIPTIONS[i % DESCRIPTIONS.length] }
          : {}),
    })),
  };
}

/** From the "e" key to the dialog painted, and to the description editor ready. */
async function openEditor(page: Page): Promise<{ dialog: number; editor: number }> {
  await page.locator("li.task").first().click();
  await page.evaluate(`(() => {
    window.__open = {};
    document.addEventListener("keydown", (event) => {
      const start = event.timeStamp;
      const observer = new MutationObserver(() => {
        if (!window.__open.dialog && document.querySelector(".task-editor")) {
          requestAnimationFrame(() => setTimeout(() => { window.__open.dialog = performance.now() - start; }, 0));
        }
        if (document.querySelector(".task-editor .bn-editor")) {
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => { window.__open.editor = performance.now() - start; }, 0));
        }
      });
      observer.observe(document.body, { childList: true, subtree: true });
    }, { once: true, capture: true });
  })()`);
  await page.keyboard.press("e");
  await page.waitForFunction(
    "window.__open.editor !== undefined && window.__open.dialog !== undefined",
  );
  return (await page.evaluate("window.__open")) as { dialog: number; editor: number };
}

buildBrowserUi();
const inbox = { plain: [] as number[], described: [] as number[] };
const firstOpen: { dialog: number; editor: number }[] = [];
const laterOpen: { dialog: number; editor: number }[] = [];
const keys = { quickAdd: [] as number[], description: [] as number[] };
for (let run = 0; run < RUNS; run++) {
  for (const withDescriptions of [false, true]) {
    const app = await openApp({ seed: inboxSeed(withDescriptions) });
    try {
      inbox[withDescriptions ? "described" : "plain"].push(
        (await firstInboxRender(app.page, TASKS)).frame,
      );
      if (!withDescriptions) continue;
      for (let open = 0; open < OPENS; open++) {
        (open === 0 ? firstOpen : laterOpen).push(await openEditor(app.page));
        if (open === OPENS - 1) break;
        await app.page.keyboard.press("Escape");
        await app.page.locator(".task-editor").waitFor({ state: "detached" });
      }
      await app.page.locator(".task-editor .bn-editor").click();
      await app.page.keyboard.press("ControlOrMeta+End");
      keys.description.push(...(await keyFrames(app.page, TYPED)));
      await app.page.keyboard.press("Escape");
      await app.page.keyboard.press("Escape");
      await app.page.locator(".task-editor").waitFor({ state: "detached" });
      await app.page.locator(".qa-input").focus();
      keys.quickAdd.push(...(await keyFrames(app.page, TYPED)));
    } finally {
      await app.close();
    }
  }
}

const ratio = (a: number[], b: number[]) => Math.round((median(a) / median(b)) * 100) / 100;
console.log(`Inbox of ${TASKS} open tasks, ${RUNS} fresh pages of each (ms):`);
console.log("  first render, no descriptions:    ", summary(inbox.plain));
console.log("  first render, with descriptions:  ", summary(inbox.described));
console.log("  ratio of medians:                 ", ratio(inbox.described, inbox.plain));
console.log("Task editor on a 5,000-character description (ms, key press to painted):");
console.log("  first open, dialog:               ", summary(firstOpen.map((o) => o.dialog)));
console.log("  first open, editor ready:         ", summary(firstOpen.map((o) => o.editor)));
console.log("  later opens, dialog:              ", summary(laterOpen.map((o) => o.dialog)));
console.log("  later opens, editor ready:        ", summary(laterOpen.map((o) => o.editor)));
console.log("Typing, keydown to next frame (ms):");
console.log("  quick-add field:                  ", summary(keys.quickAdd));
console.log("  description editor:               ", summary(keys.description));
console.log("  ratio of medians:                 ", ratio(keys.description, keys.quickAdd));
