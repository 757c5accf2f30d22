// A backup is the whole change log in one gzip-compressed JSON Lines file: a
// header naming the format and its version, one line per change, the meta
// values worth keeping, and a closing line with the counts, so a file cut
// short is told from a whole one. Restoring appends the changes the way a
// sync stores pulled ones (known stamps skipped, last writer wins when the
// state is rebuilt), in one transaction: twice is the same as once, an old
// backup never undoes newer edits, and a damaged file writes nothing.
import { isEntityKind, type Change } from "../core/change";
import type { ChangeLog } from "../core/changeLog";
import { isValidHlc } from "../core/hlc";

export const BACKUP_FORMAT = "tallyfern-backup";
export const BACKUP_VERSION = 1;

/**
 * Meta values a backup carries. The node id and its home name this device (a
 * copy elsewhere must not share them); the cursor and the set-aside list
 * belong to one server's history.
 */
const KEPT_META = ["serverUrl"] as const;

export const BACKUP_MESSAGES = {
  notBackup: "This file is not a Tallyfern backup.",
  damaged: "This backup is damaged or incomplete; nothing was restored.",
  newer: "This backup was made by a newer version of Tallyfern; nothing was restored.",
} as const;

export class BackupError extends Error {}

interface Header {
  format: string;
  version: number;
  createdAt: string;
}

interface Trailer {
  end: true;
  changes: number;
  meta: number;
}

async function pipe(bytes: Uint8Array, stream: GenericTransformStream): Promise<Uint8Array> {
  const piped = new Blob([bytes as BlobPart]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

/** The backup file's bytes for the log's changes and kept meta values. */
export async function writeBackup(log: ChangeLog, now = new Date()): Promise<Uint8Array> {
  const changes = await log.all();
  const meta: [string, string][] = [];
  for (const key of KEPT_META) {
    const value = await log.getMeta(key);
    if (value !== null) meta.push([key, value]);
  }
  const header: Header = {
    format: BACKUP_FORMAT,
    version: BACKUP_VERSION,
    createdAt: now.toISOString(),
  };
  const lines = [JSON.stringify(header)];
  for (const { hlc, entity, id, field, value } of changes) {
    lines.push(JSON.stringify({ hlc, entity, id, field, value }));
  }
  for (const [key, value] of meta) lines.push(JSON.stringify({ meta: key, value }));
  const trailer: Trailer = { end: true, changes: changes.length, meta: meta.length };
  lines.push(JSON.stringify(trailer), "");
  return pipe(new TextEncoder().encode(lines.join("\n")), new CompressionStream("gzip"));
}

export interface BackupContents {
  createdAt: string;
  changes: Change[];
  meta: Map<string, string>;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function parseLine(line: string): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(line);
    if (isRecord(value)) return value;
  } catch {
    // fall through
  }
  throw new BackupError(BACKUP_MESSAGES.damaged);
}

function toChange(line: Record<string, unknown>): Change {
  const { hlc, entity, id, field, value } = line;
  if (!isValidHlc(hlc) || !isEntityKind(entity) || typeof id !== "string" || id === "") {
    throw new BackupError(BACKUP_MESSAGES.damaged);
  }
  if (typeof field !== "string" || field === "" || !("value" in line)) {
    throw new BackupError(BACKUP_MESSAGES.damaged);
  }
  return { hlc: hlc as string, entity, id, field, value: value as Change["value"] };
}

/** Reads a whole backup or refuses it with one of the messages above. */
export async function readBackup(bytes: Uint8Array): Promise<BackupContents> {
  // gzip files begin with 1f 8b.
  if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) {
    throw new BackupError(BACKUP_MESSAGES.notBackup);
  }
  let text: string;
  try {
    const plain = await pipe(bytes, new DecompressionStream("gzip"));
    text = new TextDecoder("utf-8", { fatal: true }).decode(plain);
  } catch {
    throw new BackupError(BACKUP_MESSAGES.damaged);
  }
  const lines = text.split("\n");
  if (lines.at(-1) === "") lines.pop();
  const header = lines.length > 0 ? parseLine(lines[0]) : null;
  if (!header || header.format !== BACKUP_FORMAT) throw new BackupError(BACKUP_MESSAGES.notBackup);
  if (typeof header.version !== "number" || !Number.isInteger(header.version)) {
    throw new BackupError(BACKUP_MESSAGES.damaged);
  }
  if (header.version > BACKUP_VERSION) throw new BackupError(BACKUP_MESSAGES.newer);

  const changes: Change[] = [];
  const meta = new Map<string, string>();
  let trailer: Record<string, unknown> | null = null;
  for (let at = 1; at < lines.length; at++) {
    const line = parseLine(lines[at]);
    if (trailer !== null) throw new BackupError(BACKUP_MESSAGES.damaged);
    if (line.end === true) trailer = line;
    else if (typeof line.meta === "string" && typeof line.value === "string") {
      meta.set(line.meta, line.value);
    } else changes.push(toChange(line));
  }
  if (trailer === null || trailer.changes !== changes.length || trailer.meta !== meta.size) {
    throw new BackupError(BACKUP_MESSAGES.damaged);
  }
  return {
    createdAt: typeof header.createdAt === "string" ? header.createdAt : "",
    changes,
    meta,
  };
}

export interface RestoreTarget {
  log: ChangeLog;
  /** Told of the greatest restored stamp, so the next local edit stamps later than all of them. */
  receive(hlc: string): void;
}

/** Appends a backup's changes in one transaction; returns how many the log did not hold yet. */
export async function restoreBackup(bytes: Uint8Array, target: RestoreTarget): Promise<number> {
  const { changes, meta } = await readBackup(bytes);
  // Stamps are checked well-formed, and their text order is their clock order.
  let greatest: string | null = null;
  for (const { hlc } of changes) if (greatest === null || hlc > greatest) greatest = hlc;
  if (greatest !== null) target.receive(greatest);
  // The log skips the stamps it holds already; the count tells how many were new.
  const before = await target.log.count();
  await target.log.append(changes);
  const added = (await target.log.count()) - before;
  // A connection already set here stays as it is.
  for (const [key, value] of meta) {
    if (
      (KEPT_META as readonly string[]).includes(key) &&
      (await target.log.getMeta(key)) === null
    ) {
      await target.log.setMeta(key, value);
    }
  }
  return added;
}
