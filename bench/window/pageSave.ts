// Saving a page in the real window: a page of 2,000 blocks (50 of them code in
// 5 languages) against a page of 20 blocks, alternately. One key typed into the
// last block, then the window loses focus, which flushes the save; the figure
// runs from that flush to "Saved" shown and the saved state drawn (up to the
// task after the status changes: React draws in the same turn), and the host's
// part is the time from the page's write message handed to the channel to its
// answer; the page's part is split into before the write and after its answer.
// With TALLYFERN_BASE_APP, a second build runs beside the first, rounds
// alternating.
// Run: TALLYFERN_APP=… [TALLYFERN_BASE_APP=…] \
//   xvfb-run -a -s "-screen 0 1280x800x24" npx tsx bench/window/pageSave.ts

import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { storeSeed, withDatabase } from "../../tests/support/storedState";
import { longPageDocument } from "../views/longPage";
import { launch, median } from "./launch";
import type { AppSession } from "../../tests/window/appDriver";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 7);
const AT = "2025-01-01T00:00:00.000Z";

const PAGES = [
  { title: "Big", blocks: 2000 },
  { title: "Small", blocks: 20 },
];

async function seededHome(): Promise<string> {
  const dataHome = mkdtempSync(join(tmpdir(), "tallyfern-page-save-"));
  const folder = join(dataHome, "dev.tallyfern.desktop");
  mkdirSync(folder, { recursive: true });
  await withDatabase(join(folder, "tallyfern.db"), (invoke) =>
    storeSeed(invoke, {
      pages: PAGES.map((page, order) => ({
        id: page.title.toLowerCase(),
        title: page.title,
        projectId: null,
        createdAt: AT,
        order,
        content: longPageDocument(page.blocks),
      })),
    }),
  );
  return dataHome;
}

/** Opens the page and waits for every block, with the caret at the end of the last one. */
async function open(session: AppSession, title: string, blocks: number) {
  const { browser } = session;
  await browser.$("button=Inbox").click();
  await browser.$(".page-view").waitForExist({ reverse: true, timeout: 20000 });
  await browser.execute((title: string) => {
    const rows = [...document.querySelectorAll(".sidebar li.page-row")];
    const row = rows.find((li) => li.querySelector(".nav-label")?.textContent === title);
    row?.querySelector<HTMLElement>(".page-main")?.click();
  }, title);
  await browser.waitUntil(
    async () => (await browser.$$(".page-view .bn-block-content").length) >= blocks,
    { timeout: 60000, timeoutMsg: `${title} never showed all its blocks` },
  );
  await browser.$(`.page-view [data-id="b${blocks - 1}"] .bn-block-content`).click();
  await browser.keys(["Control", "End"]);
}

interface Saved {
  total: number;
  write: number;
  /** The page's parts: from the flush to the write sent, from its answer to the end. */
  before: number;
  after: number;
}

async function save(session: AppSession): Promise<Saved> {
  const { browser } = session;
  await browser.keys(["x"]);
  return (await browser.executeAsync((done: (saved: Saved) => void) => {
    const status = document.querySelector(".page-save-status")!;
    const channel = window.webkit!.messageHandlers!.tallyfern!;
    const post = channel.postMessage.bind(channel);
    let write = 0;
    let firstSent: number | null = null;
    let lastAnswer = 0;
    channel.postMessage = async (message: string) => {
      const sent = performance.now();
      firstSent ??= sent;
      try {
        return await post(message);
      } finally {
        lastAnswer = performance.now();
        write += lastAnswer - sent;
      }
    };
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (status.textContent !== "Saved") return;
      observer.disconnect();
      setTimeout(() => {
        const end = performance.now();
        delete (channel as { postMessage?: unknown }).postMessage;
        const before = (firstSent ?? end) - start;
        done({ total: end - start, write, before, after: end - lastAnswer });
      }, 0);
    });
    observer.observe(status, { childList: true, characterData: true, subtree: true });
    window.dispatchEvent(new Event("blur"));
  })) as Saved;
}

const builds = Object.entries({
  app: process.env.TALLYFERN_APP ?? "",
  base: process.env.TALLYFERN_BASE_APP ?? "",
}).filter(([, binary]) => binary !== "");
const figures = new Map<string, number[]>();
const record = (name: string, value: number) =>
  figures.set(name, [...(figures.get(name) ?? []), value]);
const homes: string[] = [];
const sessions: AppSession[] = [];
try {
  for (const [, binary] of builds) {
    homes.push(await seededHome());
    sessions.push(await launch(binary, homes.at(-1)));
    // The editor chunk and the grammars are fetched once, outside the figures.
    for (const page of PAGES) await open(sessions.at(-1)!, page.title, page.blocks);
  }
  for (let round = 0; round < ROUNDS; round++) {
    const order = builds.map((_, at) => at);
    if (round % 2) order.reverse();
    for (const at of order) {
      for (const page of round % 2 ? [...PAGES].reverse() : PAGES) {
        await open(sessions[at]!, page.title, page.blocks);
        const { total, write, before, after } = await save(sessions[at]!);
        const name = `${builds[at]![0]}: ${page.title}`;
        record(`${name} flush to "Saved"`, total);
        record(`${name} host's write`, write);
        record(`${name} in the page`, total - write);
        record(`${name}  before the write`, before);
        record(`${name}  after its answer`, after);
      }
    }
  }
} finally {
  for (const session of sessions) await session.close();
  for (const home of homes) rmSync(home, { recursive: true, force: true });
}
console.log(`medians of ${ROUNDS} interleaved rounds (ms):`);
for (const [name, values] of figures) {
  const sorted = [...values].sort((a, b) => a - b);
  console.log(
    `  ${name.padEnd(34)} ${median(values).toFixed(1).padStart(7)}   range ${sorted[0]!.toFixed(1)}–${sorted.at(-1)!.toFixed(1)}`,
  );
}
