// Runs inside the real window (test builds only) so that host round trips and
// storage are measured where users have them: WebKitGTK, the message channel,
// the worker pool and SQLite.

import { openChangeLog } from "../../ui/core/changeLog";
import type { Change } from "../../ui/core/change";
import { DatabaseClient } from "../../ui/core/dbClient";
import { hostInvoker } from "../../ui/core/hostInvoker";

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
}

// WebKit's clock is too coarse to time one call, so each sample is the mean
// of a small group of back-to-back calls.
async function roundTrip(calls: number, group = 20) {
  const samples: number[] = [];
  for (let done = 0; done < calls; done += group) {
    const start = performance.now();
    for (let i = 0; i < group; i++) await hostInvoker("db_first", { sql: "SELECT 1", params: [] });
    samples.push((performance.now() - start) / group);
  }
  samples.sort((a, b) => a - b);
  return { calls, group, medianMs: percentile(samples, 50), p99Ms: percentile(samples, 99) };
}

async function timed<T>(work: () => Promise<T>): Promise<[number, T]> {
  const start = performance.now();
  const result = await work();
  return [performance.now() - start, result];
}

async function rows(count: number) {
  const db = new DatabaseClient();
  await db.execAsync(
    "DROP TABLE IF EXISTS bench_rows; CREATE TABLE bench_rows (a INTEGER, b REAL, c TEXT, d TEXT, e INTEGER);" +
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})` +
      " INSERT INTO bench_rows SELECT i, i * 0.5, 'row ' || i, hex(randomblob(8)), i % 7 FROM n;",
  );
  const [ms, result] = await timed(() => db.getAllAsync("SELECT a, b, c, d, e FROM bench_rows"));
  await db.execAsync("DROP TABLE bench_rows");
  return { rows: result.length, ms };
}

function changes(count: number, offset: number): Change[] {
  return Array.from({ length: count }, (_, i) => ({
    entity: "task",
    id: `00000000-0000-4000-8000-${String((offset + i) % 20000).padStart(12, "0")}`,
    field: i % 2 ? "title" : "priority",
    value: i % 2 ? `Task number ${offset + i}` : (i % 4) + 1,
    hlc: `${String(1767139200000 + offset + i).padStart(13, "0")}-0000-bench-node`,
  }));
}

async function changeLog(appendCount: number, storedCount: number) {
  const log = await openChangeLog(new DatabaseClient());
  const [appendMs] = await timed(() => log.append(changes(appendCount, 0)));
  for (let done = appendCount; done < storedCount; done += appendCount) {
    await log.append(changes(Math.min(appendCount, storedCount - done), done));
  }
  const [allMs, all] = await timed(() => log.all());
  return { appendCount, appendMs, stored: all.length, allMs };
}

declare global {
  interface Window {
    tallyfernBench: {
      roundTrip: typeof roundTrip;
      rows: typeof rows;
      changeLog: typeof changeLog;
    };
  }
}

window.tallyfernBench = { roundTrip, rows, changeLog };
