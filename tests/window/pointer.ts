// The real pointer under Xvfb (xdotool): the driver's own pointer actions and
// screenshots do not serve the window's drags and pixels reliably here.
import { execFileSync } from "node:child_process";
import type { AppSession } from "./appDriver";

export const xdotool = (...args: (string | number)[]) => execFileSync("xdotool", args.map(String));

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Where the page's (0, 0) lies on the screen, found by moving the real pointer to `at`. */
export async function pageOrigin(
  browser: AppSession["browser"],
  at: { x: number; y: number },
): Promise<{ x: number; y: number }> {
  await browser.execute(() => {
    const seen = window as unknown as { lastMove?: [number, number] };
    window.addEventListener(
      "pointermove",
      (event) => (seen.lastMove = [event.clientX, event.clientY]),
    );
  });
  xdotool("mousemove", at.x - 1, at.y - 1);
  await pause(100);
  xdotool("mousemove", at.x, at.y);
  await browser.waitUntil(() =>
    browser.execute(() => (window as unknown as { lastMove?: unknown }).lastMove !== undefined),
  );
  const [x, y] = await browser.execute(
    () => (window as unknown as { lastMove: [number, number] }).lastMove,
  );
  return { x: at.x - x, y: at.y - y };
}
