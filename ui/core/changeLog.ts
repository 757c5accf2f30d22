// The append-only log of field changes and the device's key/value table.
// Every write runs through one serial queue; reads run at once.

import type { Change, JsonValue } from "./change";
import type { DatabaseClient, SqlParam } from "./dbClient";
import { SerialQueue } from "./serialQueue";

const SCHEMA = [
  "CREATE TABLE IF NOT EXISTS changes (hlc TEXT PRIMARY KEY NOT NULL, entity TEXT, id TEXT, field TEXT, value_json TEXT, synced INTEGER NOT NULL DEFAULT 0);",
  "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);",
  "CREATE INDEX IF NOT EXISTS changes_page_content ON changes (id, hlc) WHERE entity = 'page' AND field = 'content';",
].join("\n");

const HLC_GLOB =
  "[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9]-?*";

// A synced content row goes only when a newer content row of the same page is
// one the materializer accepts, so a page's winning content is never deleted.
const PRUNE_SUPERSEDED =
  "DELETE FROM changes WHERE entity = 'page' AND field = 'content' AND synced = 1 AND EXISTS (" +
  "SELECT 1 FROM changes n WHERE n.entity = 'page' AND n.field = 'content' AND n.id = changes.id" +
  ` AND n.hlc > changes.hlc AND n.hlc GLOB '${HLC_GLOB}'` +
  " AND substr(n.value_json, 1, 1) = '\"' AND length(CAST(n.value_json AS BLOB)) <= 1000002)";

const COUNT_PAGE_CONTENT =
  "SELECT COUNT(*) AS n FROM changes WHERE entity = 'page' AND field = 'content'";

// One multi-row statement per chunk instead of one host call per change: same
// rows, same order, same skipping of known stamps, far fewer round trips.
const APPEND_CHUNK = 500;
const INSERT_PREFIX = "INSERT OR IGNORE INTO changes (hlc, entity, id, field, value_json) VALUES ";

interface ChangeRow {
  hlc: string;
  entity: string;
  id: string;
  field: string;
  value_json: string;
}

function toChange(row: ChangeRow): Change {
  return {
    entity: row.entity,
    id: row.id,
    field: row.field,
    value: JSON.parse(row.value_json) as JsonValue,
    hlc: row.hlc,
  };
}

function insertStatement(count: number): string {
  return INSERT_PREFIX + Array(count).fill("(?, ?, ?, ?, ?)").join(", ");
}

export interface ChangeLog {
  append(changes: readonly Change[]): Promise<void>;
  version(): number;
  all(): Promise<Change[]>;
  unsynced(): Promise<Change[]>;
  markSynced(hlcs: readonly string[]): Promise<void>;
  pruneSuperseded(): Promise<number>;
  cursor(): Promise<number | null>;
  setCursor(cursor: number): Promise<void>;
  resetSync(): Promise<void>;
  getMeta(key: string): Promise<string | null>;
  setMeta(key: string, value: string): Promise<void>;
}

export async function openChangeLog(db: DatabaseClient): Promise<ChangeLog> {
  await db.execAsync(SCHEMA);
  const writes = new SerialQueue();
  let version = 0;

  const select = async (where: string): Promise<Change[]> => {
    const rows = await db.getAllAsync<ChangeRow & Record<string, unknown>>(
      `SELECT hlc, entity, id, field, value_json FROM changes${where} ORDER BY rowid`,
    );
    return rows.map(toChange);
  };

  const getMeta = async (key: string): Promise<string | null> => {
    const row = await db.getFirstAsync<{ value: string | null }>(
      "SELECT value FROM meta WHERE key = ?",
      [key],
    );
    return row?.value ?? null;
  };

  const putMeta = async (key: string, value: string): Promise<void> => {
    await db.runAsync("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)", [key, value]);
  };

  return {
    append: (changes) =>
      writes.run(async () => {
        try {
          await db.withTransactionAsync(async () => {
            const params: SqlParam[] = [];
            for (const change of changes) {
              if (typeof change.hlc !== "string" || change.hlc === "") {
                throw new Error("Change is missing an hlc");
              }
              params.push(
                change.hlc,
                change.entity,
                change.id,
                change.field,
                JSON.stringify(change.value ?? null),
              );
            }
            for (let start = 0; start < changes.length; start += APPEND_CHUNK) {
              const count = Math.min(APPEND_CHUNK, changes.length - start);
              await db.runAsync(
                insertStatement(count),
                params.slice(start * 5, (start + count) * 5),
              );
            }
          });
        } finally {
          version += 1;
        }
      }),

    version: () => version,

    all: () => select(""),

    unsynced: () => select(" WHERE synced = 0"),

    markSynced: (hlcs) =>
      writes.run(() =>
        db.withTransactionAsync(async () => {
          for (let start = 0; start < hlcs.length; start += APPEND_CHUNK) {
            const chunk = hlcs.slice(start, start + APPEND_CHUNK);
            await db.runAsync(
              `UPDATE changes SET synced = 1 WHERE hlc IN (${chunk.map(() => "?").join(", ")})`,
              chunk,
            );
          }
        }),
      ),

    pruneSuperseded: () =>
      writes.run(async () => {
        const before = await db.getFirstAsync<{ n: number }>(COUNT_PAGE_CONTENT);
        await db.runAsync(PRUNE_SUPERSEDED);
        const after = await db.getFirstAsync<{ n: number }>(COUNT_PAGE_CONTENT);
        return (before?.n ?? 0) - (after?.n ?? 0);
      }),

    cursor: async () => {
      const text = await getMeta("cursor");
      return text === null ? null : Number(text);
    },

    setCursor: (cursor) => writes.run(() => putMeta("cursor", String(cursor))),

    resetSync: () =>
      writes.run(() =>
        db.withTransactionAsync(async () => {
          await db.runAsync("UPDATE changes SET synced = 0");
          await db.runAsync("DELETE FROM meta WHERE key = ?", ["cursor"]);
        }),
      ),

    getMeta,

    setMeta: (key, value) => writes.run(() => putMeta(key, value)),
  };
}
