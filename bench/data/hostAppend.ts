// The host's part of an `append` of 200,000 changes (one db_transaction of 400
// statements of 500 rows, as the change log sends it), for two bridges run
// interleaved: the one under test and a reference build, e.g. of the commit
// before a change. Figures only; nothing here passes or fails.
// Run: TALLYFERN_BRIDGE=build/bench/host/bridge/tallyfern-host-bridge \
//   TALLYFERN_REFERENCE_BRIDGE=build/before/host/bridge/tallyfern-host-bridge \
//   npx tsx bench/data/hostAppend.ts

import { startBridge } from "../../tests/support/bridgeHost";
import type { SqlStatement } from "../../ui/core/dbClient";
import { taskChanges } from "../taskChanges";

const CHANGES = 200_000;
const CHUNK = 500;
const RUNS = 6;

const tested = process.env.TALLYFERN_BRIDGE;
const reference = process.env.TALLYFERN_REFERENCE_BRIDGE;
if (!tested || !reference) {
  throw new Error("Set TALLYFERN_BRIDGE and TALLYFERN_REFERENCE_BRIDGE to the bridges to compare");
}
const bridges = { tested, reference };

const rows = taskChanges(CHANGES, "bench").flatMap((c) => [
  c.hlc,
  c.entity,
  c.id,
  c.field,
  JSON.stringify(c.value ?? null),
]);
const insert =
  "INSERT OR IGNORE INTO changes (hlc, entity, id, field, value_json) VALUES " +
  Array(CHUNK).fill("(?, ?, ?, ?, ?)").join(", ");
const statements: SqlStatement[] = [];
for (let start = 0; start < CHANGES; start += CHUNK) {
  statements.push({ sql: insert, params: rows.slice(start * 5, (start + CHUNK) * 5) });
}

/** Milliseconds of the one host call, on a fresh database. */
async function appendOnce(bridge: string): Promise<number> {
  process.env.TALLYFERN_BRIDGE = bridge;
  const host = startBridge();
  try {
    await host.invoke("db_exec", {
      sql: "CREATE TABLE changes (hlc TEXT PRIMARY KEY NOT NULL, entity TEXT, id TEXT, field TEXT, value_json TEXT, synced INTEGER NOT NULL DEFAULT 0);",
    });
    const start = performance.now();
    await host.invoke("db_transaction", { statements });
    return performance.now() - start;
  } finally {
    await host.close();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];
const figures: Record<keyof typeof bridges, number[]> = { tested: [], reference: [] };
for (let run = 0; run < RUNS; run++) {
  for (const name of ["reference", "tested"] as const) {
    figures[name].push(await appendOnce(bridges[name]));
  }
}
for (const [name, values] of Object.entries(figures)) {
  console.log(
    `${name.padEnd(10)} median ${Math.round(median(values))} ms  (${values.map(Math.round).join(", ")})`,
  );
}
console.log(
  "tested / reference:",
  Math.round((median(figures.tested) / median(figures.reference)) * 100) / 100,
);
