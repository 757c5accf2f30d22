// A long page in the real window: the web view appends the pieces after the
// first screenfuls by itself, code in them included, until every block shows.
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
