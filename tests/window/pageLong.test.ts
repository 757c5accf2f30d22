// A long page in the real window: the web view appends the pieces after the
// first screenfuls by itself, code in them included, until every block shows,
// and drawing only the blocks around the view keeps scrolling through it steady.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, expect, it } from "vitest";
import { storeSeed, withDatabase } from "../support/storedState";
import { startReadyApp, type AppSession } from "./appDriver";

const COUNT = 600;
const dataHome = mkdtempSync(join(tmpdir(), "tallyfern-page-long-"));
const dbPath = join(dataHome, "dev.tallyfern.desktop", "tallyfern.db");
process.env.XDG_CACHE_HOME = join(dataHome, "cache");
let session: AppSession | undefined;

afterAll(async () => {
  await session?.close();
  rmSync(dataHome, { recursive: true, force: true });
});

const blocks = Array.from({ length: COUNT }, (_, i) =>
  i === COUNT - 1
    ? {
        id: `b${i}`,
        type: "codeBlock",
        props: { language: "sql" },
        content: [{ type: "text", text: "select 1;" }],
      }
    : { id: `b${i}`, type: "paragraph", content: [{ type: "text", text: `Line ${i}` }] },
);

it("shows every block of a long page, the last one coloured", async () => {
  mkdirSync(dirname(dbPath), { recursive: true });
  await withDatabase(dbPath, (invoke) =>
    storeSeed(invoke, {
      pages: [
        {
          id: "p1",
          title: "Long",
          projectId: null,
          createdAt: "2025-01-01T00:00:00.000Z",
          content: JSON.stringify({ v: 1, blocks }),
        },
      ],
    }),
  );

  session = await startReadyApp({ dataHome });
  const { browser } = session;
  await browser.$(".sidebar li.page-row .page-main").click();
  await browser.$(".page-view .bn-block-content").waitForExist({ timeout: 20000 });
  await browser.waitUntil(
    async () => (await browser.$$(".page-view .bn-block-content").length) === COUNT,
    { timeout: 20000, timeoutMsg: "the page never showed all its blocks" },
  );
  const last = browser.$(".page-view [data-content-type=codeBlock] code span.shiki");
  await last.waitForExist({ timeout: 20000 });
  expect(await last.getText()).not.toBe("");
});

it("scrolls through the long page with a block always drawn in view and nothing jumping", async () => {
  const { browser } = session!;
  // Each step scrolls, waits two frames, and reports the block seen in the middle before and after.
  const jumps = await browser.executeAsync((done: (jumps: string[]) => void) => {
    const main = document.querySelector(".main")!;
    const frame = () => new Promise((next) => requestAnimationFrame(() => setTimeout(next, 0)));
    const middle = () => {
      const area = main.getBoundingClientRect();
      const hit = document.elementFromPoint(area.left + area.width / 2, area.top + area.height / 2);
      return hit?.closest(".bn-editor > .bn-block-group > .bn-block-outer") ?? null;
    };
    void (async () => {
      const found: string[] = [];
      for (const delta of [...Array(30).fill(400), ...Array(30).fill(-400)]) {
        const block = middle();
        const top = block?.getBoundingClientRect().top ?? 0;
        const before = main.scrollTop;
        main.scrollTop += delta;
        await frame();
        await frame();
        if (middle() === null) found.push(`nothing drawn in view at ${main.scrollTop}`);
        const moved = main.scrollTop - before;
        const now = block?.getBoundingClientRect().top ?? 0;
        if (block && block.getClientRects().length > 0 && Math.abs(top - moved - now) > 1) {
          found.push(`${block.textContent}: ${top} → ${now} after scrolling ${moved}`);
        }
      }
      done(found);
    })();
  });
  expect(jumps).toEqual([]);
});
