// Timing pieces the view benchmarks share; each runs inside the page.
import type { Page } from "playwright-core";

/** Resolves after the browser has laid out and painted the current DOM. */
export const NEXT_FRAME = "new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)))";

/** Keydown to the next painted frame, for each key typed into the focused element. */
export async function keyFrames(page: Page, text: string): Promise<number[]> {
  await page.evaluate(`(() => {
    window.__keyFrames = [];
    document.activeElement.addEventListener("keydown", (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => setTimeout(() => window.__keyFrames.push(performance.now() - start), 0));
    });
  })()`);
  for (const key of text) {
    await page.keyboard.press(key === " " ? "Space" : key);
    await page.evaluate(NEXT_FRAME);
  }
  return (await page.evaluate("window.__keyFrames")) as number[];
}

/** From the click on Inbox to its `tasks` rows in the DOM, and to the next frame. */
export function firstInboxRender(
  page: Page,
  tasks: number,
): Promise<{ commit: number; frame: number }> {
  return page.evaluate(`(async () => {
    const start = performance.now();
    let commit = 0;
    const seen = new Promise((done) => {
      const observer = new MutationObserver(() => {
        if (document.querySelector(".view-subtitle")?.textContent === "${tasks} tasks" && document.querySelector("li.task")) {
          commit = performance.now() - start;
          observer.disconnect();
          done();
        }
      });
      observer.observe(document.querySelector(".main"), { childList: true, subtree: true });
    });
    [...document.querySelectorAll(".nav-item")].find((b) => b.textContent.startsWith("Inbox")).click();
    await seen;
    await ${NEXT_FRAME};
    return { commit, frame: performance.now() - start };
  })()`);
}

/** From the key press to the watched condition holding, then to the next frame. */
export async function pressUntil(page: Page, key: string, condition: string): Promise<number> {
  await page.evaluate(`(() => {
    window.__pressed = new Promise((done) => {
      // The key itself, not the modifier pressed before it.
      const onKey = (event) => {
        if (["Control", "Meta", "Shift", "Alt"].includes(event.key)) return;
        window.removeEventListener("keydown", onKey, true);
        const start = event.timeStamp;
        const observer = new MutationObserver(() => {
          if (!(${condition})) return;
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
      };
      window.addEventListener("keydown", onKey, true);
    });
  })()`);
  await page.keyboard.press(key);
  return (await page.evaluate("window.__pressed")) as number;
}

/** Resolves once the toast shows the text. */
export async function toastSays(page: Page, text: string): Promise<void> {
  await page.waitForFunction(
    (text) => document.querySelector(".toast-text")?.textContent === text,
    text,
  );
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export function summary(values: number[]) {
  const round = (n: number) => Math.round(n * 10) / 10;
  return {
    median: round(median(values)),
    min: round(Math.min(...values)),
    max: round(Math.max(...values)),
  };
}
