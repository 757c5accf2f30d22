// Backup and restore of 200,000 changes, and a CSV import of 10,000 rows, each
// against a reference measured in the same run, interleaved: for the backup a
// plain read of the log (`all`), for the restore and the import a plain
// `append` of the same number of changes; the restore also against reading the
// whole file first and then appending its changes in one call, as it once did.
// Figures only; nothing here passes or fails.
// Run: TALLYFERN_BRIDGE=build/bench/host/bridge/tallyfern-host-bridge npx tsx bench/data/run.ts

import { startBridge } from "../../tests/support/bridgeHost";
import { readBackup, restoreBackup, writeBackup } from "../../ui/app/backup";
import type { ChangeLog } from "../../ui/core/changeLog";
import { createHlcClock } from "../../ui/core/hlc";
import { openLocalDatabase } from "../../ui/core/localDatabase";
import { planCsvImport } from "../../ui/domain/csvImport";
import { createDomainService } from "../../ui/domain/domainService";
import { taskChanges } from "../taskChanges";

const CHANGES = 200_000;
const ROWS = 10_000;
const RUNS = 5;

const csv = [
  "Content,Description,Priority,Due Date,Project,Section",
  ...Array.from(
    { length: ROWS },
    (_, i) =>
      `"Task ${i}, imported",Some words about it,${(i % 4) + 1},2027-02-${String((i % 28) + 1).padStart(2, "0")},Project ${i % 25},Section ${i % 3}`,
  ),
].join("\n");

async function timed<T>(work: () => Promise<T>): Promise<[number, T]> {
  const start = performance.now();
  const value = await work();
  return [performance.now() - start, value];
}

async function withLog<T>(work: (log: ChangeLog) => Promise<T>): Promise<T> {
  const host = startBridge();
  try {
    return await work(await openLocalDatabase(host.invoke));
  } finally {
    await host.close();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];
const figures: Record<string, number[]> = {};
const record = (name: string, ms: number) => (figures[name] ??= []).push(ms);

const source = taskChanges(CHANGES, "bench-a");
for (let run = 0; run < RUNS; run++) {
  const bytes = await withLog(async (log) => {
    await log.append(source);
    record("reference: read the log (all)", (await timed(() => log.all()))[0]);
    const [ms, written] = await timed(() => writeBackup(log));
    record("backup, 200,000 changes", ms);
    return written;
  });
  figures["backup size, MB"] = [bytes.length / 1e6];

  await withLog(async (log) => {
    record(
      "reference: append 200,000 changes",
      (await timed(() => log.append(taskChanges(CHANGES, "bench-b"))))[0],
    );
  });
  await withLog(async (log) => {
    const clock = createHlcClock("bench-c", () => Date.now());
    const [ms] = await timed(() =>
      restoreBackup(bytes, { log, receive: (hlc) => clock.receive(hlc) }),
    );
    record("restore into an empty database", ms);
  });
  await withLog(async (log) => {
    const [ms] = await timed(async () => log.append((await readBackup(bytes)).changes));
    record("reference: read the whole file, then append", ms);
  });

  await withLog(async (log) => {
    const clock = createHlcClock("bench-d", () => Date.now());
    const domain = createDomainService({
      log,
      clock,
      newId: () => crypto.randomUUID(),
      now: () => new Date(),
    });
    const [ms, changed] = await timed(async () => {
      const plan = planCsvImport(csv, await domain.state(), new Date());
      await domain.importTasks(plan);
      return (await domain.state()).tasks.size;
    });
    if (changed !== ROWS) throw new Error(`imported ${changed} tasks`);
    record("CSV import of 10,000 rows, end to end", ms);
    const batch = (await log.all()).length;
    figures["import changes"] = [batch];
  });
  await withLog(async (log) => {
    const same = taskChanges(CHANGES, "bench-e").slice(0, figures["import changes"][0]);
    record("reference: append the import's changes", (await timed(() => log.append(same)))[0]);
  });
}

const round = (n: number) => Math.round(n * 10) / 10;
for (const [name, values] of Object.entries(figures)) {
  console.log(
    `${name.padEnd(42)} median ${round(median(values))}  (${values.map(round).join(", ")})`,
  );
}
const ratio = (a: string, b: string) => round(median(figures[a]) / median(figures[b]));
console.log("backup / read:", ratio("backup, 200,000 changes", "reference: read the log (all)"));
console.log(
  "restore / append:",
  ratio("restore into an empty database", "reference: append 200,000 changes"),
);
console.log(
  "restore / read whole, then append:",
  ratio("restore into an empty database", "reference: read the whole file, then append"),
);
console.log(
  "import / append:",
  ratio("CSV import of 10,000 rows, end to end", "reference: append the import's changes"),
);
