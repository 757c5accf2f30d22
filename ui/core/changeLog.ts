// The append-only log of field changes and the device's key/value table.
// Every write runs through one serial queue; reads run at once.

import { isEntityKind, type Change, type JsonValue } from "./change";
import type { DatabaseClient, SqlParam, SqlStatement } from "./dbClient";
import { isValidHlc, wellFormedHlcSql } from "./hlc";
import { fittingPageContentSql } from "./pageContentSize";
import { SerialQueue } from "./serialQueue";

const REWRITES = "SELECT n FROM log_rewrites WHERE id = 0";
const COUNT_REWRITE = `INSERT OR REPLACE INTO log_rewrites (id, n) VALUES (0, COALESCE((${REWRITES}), 0) + 1)`;

const SCHEMA = [
  "CREATE TABLE IF NOT EXISTS changes (hlc TEXT PRIMARY KEY NOT NULL, entity TEXT, id TEXT, field TEXT, value_json TEXT, synced INTEGER NOT NULL DEFAULT 0);",
  "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);",
  "CREATE INDEX IF NOT EXISTS changes_page_content ON changes (id, hlc) WHERE entity = 'page' AND field = 'content';",
  // A cache of the state folded from the log, in parts; the log stays the only source of truth.
  "CREATE TABLE IF NOT EXISTS state_snapshot (part INTEGER PRIMARY KEY, body TEXT NOT NULL);",
  // Counts rows deleted or changed in place, by anyone: a state folded before no longer
  // matches the log. Pruning superseded page content and marking rows synced do not count.
  "CREATE TABLE IF NOT EXISTS log_rewrites (id INTEGER PRIMARY KEY CHECK (id = 0), n INTEGER NOT NULL);",
  "CREATE TRIGGER IF NOT EXISTS changes_deleted AFTER DELETE ON changes" +
    ` WHEN NOT (old.entity IS 'page' AND old.field IS 'content') BEGIN ${COUNT_REWRITE}; END;`,
  "CREATE TRIGGER IF NOT EXISTS changes_changed AFTER UPDATE OF hlc, entity, id, field, value_json" +
    ` ON changes BEGIN ${COUNT_REWRITE}; END;`,
].join("\n");

// The row's stamp and the count of rewrites.
const POSITION_CHECK = `SELECT hlc, (${REWRITES}) AS rewrites FROM changes WHERE rowid = ?`;

// A synced content row goes only when a newer content row of the same page is
// one the materializer accepts, so a page's winning content is never deleted.
const PRUNE_SUPERSEDED =
  "DELETE FROM changes WHERE entity = 'page' AND field = 'content' AND synced = 1 AND EXISTS (" +
  "SELECT 1 FROM changes n WHERE n.entity = 'page' AND n.field = 'content' AND n.id = changes.id" +
  ` AND n.hlc > changes.hlc AND ${wellFormedHlcSql("n.hlc")}` +
  ` AND ${fittingPageContentSql("n.value_json")})`;

// One multi-row statement per chunk instead of one host call per change: same
// rows, same order, same skipping of known stamps, far fewer round trips.
const APPEND_CHUNK = 500;
const INSERT_PREFIX = "INSERT OR IGNORE INTO changes (hlc, entity, id, field, value_json) VALUES ";

/** Rows in one answer when reading the log. */
export const READ_PAGE = 50_000;

/**
 * A place in the log: its last row, that row's stamp as stored, and how many times rows
 * had been deleted or changed in place before it was read. A log rewritten or cut
 * behind the place no longer holds it.
 */
export interface LogPosition {
  row: number;
  stamp: string;
  rewrites: number;
}

/** What one read of the rows after a position went through. */
export interface LogRead {
  /** Where the read stopped: the position it started from when nothing was new. */
  position: LogPosition | null;
  /** Rows that could not be read as changes. */
  skipped: number;
  /** The greatest well-formed stamp among the rows read. */
  greatest: string | null;
}

interface ChangeRow {
  hlc: unknown;
  entity: unknown;
  id: unknown;
  field: unknown;
  value_json: unknown;
}

/** Null for a row that is not a change this app can use: it is skipped and left as it is. */
function toChange(row: ChangeRow): Change | null {
  const { hlc, entity, id, field, value_json: json } = row;
  if (!isValidHlc(hlc) || !isEntityKind(entity)) return null;
  if (typeof id !== "string" || typeof field !== "string" || typeof json !== "string") return null;
  let value: JsonValue;
  try {
    value = JSON.parse(json) as JsonValue;
  } catch {
    return null;
  }
  return { entity, id, field, value, hlc: hlc as string };
}

// SQLite's json_quote writes a string exactly as JSON.stringify does, so long text values go
// as themselves and are quoted in the statement: page content is escaped once on its way to
// the host instead of twice. Short ones go as JSON text, which costs less than the call. A
// lone surrogate cannot cross as text (the host reads it as U+FFFD), so such a string goes
// as its JSON text too.
const QUOTED_FROM = 1024;
const QUOTED_VALUE = "json_quote(?)";
const JSON_VALUE = "?";
const LONE_SURROGATE = /\p{Cs}/u;

/**
 * Adds the parameters of a change's row in the log; yields the SQL of the row's value,
 * which stores the same JSON text either way.
 */
function pushRow(params: SqlParam[], change: Change): string {
  if (typeof change.hlc !== "string" || change.hlc === "") {
    throw new Error("Change is missing an hlc");
  }
  const value = change.value ?? null;
  const quoted =
    typeof value === "string" && value.length >= QUOTED_FROM && !LONE_SURROGATE.test(value);
  params.push(
    change.hlc,
    change.entity,
    change.id,
    change.field,
    quoted ? value : JSON.stringify(value),
  );
  return quoted ? QUOTED_VALUE : JSON_VALUE;
}

/** The statements that insert these rows, `width` parameters a row, in chunks. */
function chunkedInserts(
  prefix: string,
  rows: readonly string[],
  params: readonly SqlParam[],
  width: number,
): SqlStatement[] {
  const statements: SqlStatement[] = [];
  for (let start = 0; start < rows.length; start += APPEND_CHUNK) {
    const end = Math.min(start + APPEND_CHUNK, rows.length);
    statements.push({
      sql: prefix + rows.slice(start, end).join(", "),
      params: params.slice(start * width, end * width),
    });
  }
  return statements;
}

/**
 * An append written in parts to a temporary table of the connection, which no reader of
 * the log sees, and then to the log in one transaction: the host stores one part while the
 * caller prepares the next, and a discarded one leaves the log as it was.
 */
export interface StagedAppend {
  /**
   * Stages the next changes; parts may be in flight together and keep the order given.
   * They wait for no write of the log, since they touch only the staging table.
   */
  add(changes: readonly Change[]): Promise<void>;
  /** Appends everything staged, in order, as one `append` would. */
  commit(): Promise<void>;
  discard(): Promise<void>;
}

export interface ChangeLog {
  append(changes: readonly Change[]): Promise<void>;
  stageAppend(): StagedAppend;
  version(): number;
  all(): Promise<Change[]>;
  /**
   * Reads the rows after `from` (all of them from null) in pages, handing each page's
   * readable changes to `onPage` as it arrives, so no more than a page is held at once.
   * `rewrites`: the count of rewrites when the caller has read it already, before this call.
   */
  readAfter(
    from: LogPosition | null,
    onPage: (changes: Change[]) => void,
    rewrites?: number,
  ): Promise<LogRead>;
  /** How many times rows have been deleted or changed in place, as positions count it. */
  rewrites(): Promise<number>;
  /** Whether the log still holds this position unchanged. */
  holds(position: LogPosition): Promise<boolean>;
  /** The stored state snapshot's parts in order; none when there is none. */
  snapshot(): Promise<string[]>;
  /** Replaces the stored state snapshot with these parts, in one transaction. */
  saveSnapshot(parts: readonly string[]): Promise<void>;
  /** How many rows the log holds, readable or not. */
  count(): Promise<number>;
  unsynced(): Promise<Change[]>;
  /** Stored rows that the latest `all` skipped because they could not be read. */
  unreadable(): number;
  markSynced(hlcs: readonly string[]): Promise<void>;
  pruneSuperseded(): Promise<number>;
  cursor(): Promise<number | null>;
  setCursor(cursor: number): Promise<void>;
  resetSync(): Promise<void>;
  getMeta(key: string): Promise<string | null>;
  setMeta(key: string, value: string): Promise<void>;
  /** Sets these keys in one transaction: all of them or none. */
  setMetas(entries: readonly (readonly [key: string, value: string])[]): Promise<void>;
  /** Names this machine and the database's folder: a copy opened elsewhere names another. */
  installation(): Promise<string>;
}

export async function openChangeLog(db: DatabaseClient): Promise<ChangeLog> {
  await db.execAsync(SCHEMA);
  const writes = new SerialQueue();
  let version = 0;
  let unreadable = 0;

  const rewriteCount = async () =>
    Number(
      (await db.getFirstAsync<{ rewrites: unknown }>(`SELECT (${REWRITES}) AS rewrites`))
        ?.rewrites ?? 0,
    );

  // Read in pages of row ids: one answer for the whole of a long log is a single string of
  // hundreds of megabytes, which costs the host and the page far more than its pages do.
  const readPages = async (
    condition: string,
    from: LogPosition | null,
    onPage: (changes: Change[]) => void,
    readBefore?: number,
  ): Promise<LogRead> => {
    let position = from;
    let skipped = 0;
    let greatest: string | null = null;
    // Before the rows: a rewrite while they are read makes the position one the log does not hold.
    const rewrites = readBefore ?? (await rewriteCount());
    for (;;) {
      const rows = await db.getAllAsync<ChangeRow & { position: number } & Record<string, unknown>>(
        "SELECT rowid AS position, hlc, entity, id, field, value_json FROM changes" +
          ` WHERE rowid > ?${condition} ORDER BY rowid LIMIT ${READ_PAGE}`,
        [position?.row ?? Number.MIN_SAFE_INTEGER],
      );
      const changes: Change[] = [];
      for (const row of rows) {
        const change = toChange(row);
        if (change === null) skipped += 1;
        else {
          changes.push(change);
          if (greatest === null || change.hlc > greatest) greatest = change.hlc;
        }
      }
      onPage(changes);
      const last = rows[rows.length - 1];
      if (last !== undefined) position = { row: last.position, stamp: String(last.hlc), rewrites };
      if (rows.length < READ_PAGE || last === undefined) return { position, skipped, greatest };
    }
  };

  const select = async (condition: string): Promise<{ changes: Change[]; skipped: number }> => {
    const changes: Change[] = [];
    const { skipped } = await readPages(condition, null, (page) => {
      for (const change of page) changes.push(change);
    });
    return { changes, skipped };
  };

  // One host call: nothing else reads or writes between its statements.
  const transaction = (statements: SqlStatement[]) =>
    statements.length === 0 ? Promise.resolve([]) : db.transactionAsync(statements);

  const putMeta = (key: string, value: string): SqlStatement => ({
    sql: "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)",
    params: [key, value],
  });

  const getMeta = async (key: string): Promise<string | null> => {
    const row = await db.getFirstAsync<{ value: string | null }>(
      "SELECT value FROM meta WHERE key = ?",
      [key],
    );
    return row?.value ?? null;
  };

  return {
    append: (changes) =>
      writes.run(async () => {
        try {
          const params: SqlParam[] = [];
          const rows = changes.map((change) => `(?, ?, ?, ?, ${pushRow(params, change)})`);
          await transaction(chunkedInserts(INSERT_PREFIX, rows, params, 5));
        } finally {
          version += 1;
        }
      }),

    stageAppend: () => {
      // The connection outlives the page: a name of its own keeps a staging cut short by a
      // reload out of every later one.
      const name = Array.from(crypto.getRandomValues(new Uint32Array(2)), (n) => n.toString(16));
      const table = `temp.staged_append_${name.join("_")}`;
      const create = {
        sql: `CREATE TABLE IF NOT EXISTS ${table} (seq INTEGER PRIMARY KEY, hlc, entity, id, field, value_json)`,
      };
      let staged = 0;
      return {
        add: async (changes) => {
          const first = staged;
          staged += changes.length;
          const params: SqlParam[] = [];
          const rows = changes.map((change, at) => {
            params.push(first + at);
            return `(?, ?, ?, ?, ?, ${pushRow(params, change)})`;
          });
          await transaction([
            create,
            ...chunkedInserts(`INSERT INTO ${table} VALUES `, rows, params, 6),
          ]);
        },
        commit: () =>
          writes.run(async () => {
            try {
              await transaction([
                create,
                {
                  sql:
                    "INSERT OR IGNORE INTO changes (hlc, entity, id, field, value_json)" +
                    ` SELECT hlc, entity, id, field, value_json FROM ${table} ORDER BY seq`,
                },
                { sql: `DROP TABLE ${table}` },
              ]);
            } finally {
              version += 1;
            }
          }),
        discard: async () => {
          await transaction([{ sql: `DROP TABLE IF EXISTS ${table}` }]);
        },
      };
    },

    version: () => version,

    all: async () => {
      const { changes, skipped } = await select("");
      unreadable = skipped;
      return changes;
    },

    readAfter: (from, onPage, rewrites) => readPages("", from, onPage, rewrites),

    rewrites: rewriteCount,

    holds: async (position) => {
      const row = await db.getFirstAsync<{ hlc: unknown; rewrites: unknown }>(POSITION_CHECK, [
        position.row,
      ]);
      return (
        row !== null &&
        String(row.hlc) === position.stamp &&
        Number(row.rewrites ?? 0) === position.rewrites
      );
    },

    snapshot: async () => {
      const rows = await db.getAllAsync<{ body: unknown }>(
        "SELECT body FROM state_snapshot ORDER BY part",
      );
      return rows.map((row) => String(row.body));
    },

    saveSnapshot: (parts) =>
      writes.run(async () => {
        await db.transactionAsync([
          { sql: "DELETE FROM state_snapshot" },
          ...parts.map((body, part) => ({
            sql: "INSERT INTO state_snapshot (part, body) VALUES (?, ?)",
            params: [part, body],
          })),
        ]);
      }),

    unsynced: async () => (await select(" AND synced = 0")).changes,

    count: async () =>
      (await db.getFirstAsync<{ rows: number }>("SELECT COUNT(*) AS rows FROM changes"))?.rows ?? 0,

    unreadable: () => unreadable,

    markSynced: (hlcs) =>
      writes.run(async () => {
        const statements: SqlStatement[] = [];
        for (let start = 0; start < hlcs.length; start += APPEND_CHUNK) {
          const chunk = hlcs.slice(start, start + APPEND_CHUNK);
          statements.push({
            sql: `UPDATE changes SET synced = 1 WHERE hlc IN (${chunk.map(() => "?").join(", ")})`,
            params: [...chunk],
          });
        }
        await transaction(statements);
      }),

    pruneSuperseded: () =>
      writes.run(async () => {
        const [pruned] = await transaction([{ sql: PRUNE_SUPERSEDED }]);
        return pruned?.changes ?? 0;
      }),

    cursor: async () => {
      const text = await getMeta("cursor");
      return text === null ? null : Number(text);
    },

    setCursor: (cursor) =>
      writes.run(async () => {
        await transaction([putMeta("cursor", String(cursor))]);
      }),

    resetSync: () =>
      writes.run(async () => {
        await transaction([
          { sql: "UPDATE changes SET synced = 0" },
          { sql: "DELETE FROM meta WHERE key = ?", params: ["cursor"] },
        ]);
      }),

    getMeta,

    setMeta: (key, value) =>
      writes.run(async () => {
        await transaction([putMeta(key, value)]);
      }),

    setMetas: (entries) =>
      writes.run(async () => {
        await transaction(entries.map(([key, value]) => putMeta(key, value)));
      }),

    installation: () => db.installationAsync(),
  };
}
