// Runs inside the real window (test builds only) so that host round trips and
// storage are measured where users have them: WebKitGTK, the message channel,
// the worker pool and SQLite. Each function is one round of a figure; the
// runner interleaves the rounds with those of the floor window.

import { openChangeLog } from "../../ui/core/changeLog";
import { DatabaseClient } from "../../ui/core/dbClient";
import type { Change } from "../../ui/core/change";
import { hostInvoker, typedInvoker, type HostTransport } from "../../ui/core/hostInvoker";
import { Materializer } from "../../ui/domain/materializer";
import { benchChanges as changes } from "./changes";

// WebKit's clock is too coarse to time one call, so each sample is the mean
// of a small group of back-to-back calls; the round's figure is their median.
async function roundTrip(calls: number, group = 20) {
  const samples: number[] = [];
  for (let done = 0; done < calls; done += group) {
    const start = performance.now();
    for (let i = 0; i < group; i++) await hostInvoker("db_first", { sql: "SELECT 1", params: [] });
    samples.push((performance.now() - start) / group);
  }
  samples.sort((a, b) => a - b);
  return samples[samples.length >> 1]!;
}

async function timed(work: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await work();
  return performance.now() - start;
}

const ROWS_SQL = "SELECT a, b, c, d, e FROM bench_rows";

async function prepareRows(count: number) {
  await new DatabaseClient().execAsync(
    "DROP TABLE IF EXISTS bench_rows; CREATE TABLE bench_rows (a INTEGER, b REAL, c TEXT, d TEXT, e INTEGER);" +
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})` +
      " INSERT INTO bench_rows SELECT i, i * 0.5, 'row ' || i, hex(randomblob(8)), i % 7 FROM n;",
  );
}

const readRows = () => timed(() => new DatabaseClient().getAllAsync(ROWS_SQL));

// The host's answer as it crosses the channel, for the floor to return the same text.
function answerText(sql: string): Promise<string> {
  const channel = (
    window as unknown as {
      webkit: { messageHandlers: { tallyfern: { postMessage(m: string): Promise<string> } } };
    }
  ).webkit.messageHandlers.tallyfern;
  return channel.postMessage(JSON.stringify({ cmd: "db_all", args: { sql, params: [] } }));
}

const rowsText = () => answerText(ROWS_SQL);
const changesText = () =>
  answerText("SELECT hlc, entity, id, field, value_json FROM changes ORDER BY rowid");

// A page of 2,000 blocks as the editor writes it (about 650 kB), one content change.
function pageChange(round: number): Change {
  const blocks = Array.from({ length: 2000 }, (_, i) => ({
    id: `0b3c1f2e-aaaa-4bbb-8ccc-${String(i).padStart(12, "0")}`,
    type: i % 3 ? "paragraph" : "bulletListItem",
    props: { textColor: "default", backgroundColor: "default", textAlignment: "left" },
    content: [
      { type: "text", text: `Paragraph ${i} with a few words of "plain" text.`, styles: {} },
    ],
    children: [],
  }));
  return {
    entity: "page",
    id: "00000000-0000-4000-8000-0000000bench",
    field: "content",
    value: JSON.stringify({ v: 1, blocks }),
    hlc: `${String(1767139200000 + round).padStart(13, "0")}-0000-bench-page`,
  };
}

async function writePage(round: number) {
  const log = await openChangeLog(new DatabaseClient());
  const change = pageChange(round);
  return timed(() => log.append([change]));
}

// The page write's message as it crosses the channel, for the floor to receive the same text.
async function pageWriteText(round: number): Promise<string> {
  let message = "";
  const recorder: HostTransport = (cmd, args) => {
    if (cmd === "db_transaction") message = JSON.stringify({ cmd, args });
    return Promise.resolve(cmd === "db_transaction" ? [{ changes: 1 }] : null);
  };
  const log = await openChangeLog(new DatabaseClient(typedInvoker(recorder)));
  await log.append([pageChange(round)]);
  return message;
}

async function append(count: number, offset: number) {
  const log = await openChangeLog(new DatabaseClient());
  const batch = changes(count, offset);
  return timed(() => log.append(batch));
}

// Tops the log up to `stored` changes, untimed.
async function fillLog(stored: number, offset: number) {
  const log = await openChangeLog(new DatabaseClient());
  const have = await log.count();
  for (let done = have; done < stored; done += 10000) {
    await log.append(changes(Math.min(10000, stored - done), offset + done));
  }
  return log.count();
}

async function readLog() {
  const log = await openChangeLog(new DatabaseClient());
  return timed(() => log.all());
}

// Where opening over a long log spends its time: the host's answer crossing the
// channel, parsing it, the whole read as the log does it, and the fold.
async function loadBreakdown() {
  let start = performance.now();
  const text = await changesText();
  const answer = performance.now() - start;
  start = performance.now();
  JSON.parse(text);
  const parse = performance.now() - start;
  const log = await openChangeLog(new DatabaseClient());
  start = performance.now();
  const changes = await log.all();
  const all = performance.now() - start;
  start = performance.now();
  const materializer = new Materializer();
  materializer.add(changes);
  materializer.state();
  const fold = performance.now() - start;
  return { changes: changes.length, megabytes: text.length / 1e6, answer, parse, all, fold };
}

const bench = {
  roundTrip,
  prepareRows,
  readRows,
  rowsText,
  changesText,
  append,
  writePage,
  pageWriteText,
  fillLog,
  readLog,
  loadBreakdown,
};

declare global {
  interface Window {
    tallyfernBench: typeof bench;
  }
}

window.tallyfernBench = bench;
