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

/**
 * Calls `onLine` with each line of the gzip-compressed UTF-8 text as it is
 * decompressed, so parsing overlaps decompressing. A failure to decompress or
 * decode anywhere wins over what `onLine` threw, as when the text was read whole
 * first; after its first throw `onLine` is not called again.
 */
async function eachLine(bytes: Uint8Array, onLine: (line: string) => void): Promise<void> {
  const text = new Blob([bytes as BlobPart])
    .stream()
    .pipeThrough(new DecompressionStream("gzip"))
    .pipeThrough(new TextDecoderStream("utf-8", { fatal: true }))
    .getReader();
  let refused: unknown = null;
  let rest = "";
  const take = (line: string) => {
    if (refused !== null) return;
    try {
      onLine(line);
    } catch (error) {
      refused = error;
    }
  };
  try {
    for (let read = await text.read(); !read.done; read = await text.read()) {
      const parts = (rest + read.value).split("\n");
      rest = parts.pop() ?? "";
      for (const line of parts) take(line);
    }
  } catch {
    throw new BackupError(BACKUP_MESSAGES.damaged);
  }
  // A final newline ends the last line rather than starting an empty one.
  if (rest !== "") take(rest);
  if (refused !== null) throw refused;
}

interface Read {
  createdAt: string;
  meta: Map<string, string>;
}

/**
 * Reads a backup, handing each change to `onChange` in file order as its line is
 * read, or refuses it with one of the messages above once the whole file is read.
 */
async function readChanges(bytes: Uint8Array, onChange: (change: Change) => void): Promise<Read> {
  // gzip files begin with 1f 8b.
  if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) {
    throw new BackupError(BACKUP_MESSAGES.notBackup);
  }
  let header: Record<string, unknown> | undefined;
  let trailer: Record<string, unknown> | undefined;
  let changes = 0;
  const meta = new Map<string, string>();
  await eachLine(bytes, (text) => {
    const line = parseLine(text);
    if (header === undefined) {
      header = line;
      if (line.format !== BACKUP_FORMAT) throw new BackupError(BACKUP_MESSAGES.notBackup);
      if (typeof line.version !== "number" || !Number.isInteger(line.version)) {
        throw new BackupError(BACKUP_MESSAGES.damaged);
      }
      if (line.version > BACKUP_VERSION) throw new BackupError(BACKUP_MESSAGES.newer);
    } else if (trailer !== undefined) throw new BackupError(BACKUP_MESSAGES.damaged);
    else if (line.end === true) trailer = line;
    else if (typeof line.meta === "string" && typeof line.value === "string") {
      meta.set(line.meta, line.value);
    } else {
      onChange(toChange(line));
      changes += 1;
    }
  });
  if (header === undefined) throw new BackupError(BACKUP_MESSAGES.notBackup);
  if (trailer?.changes !== changes || trailer.meta !== meta.size) {
    throw new BackupError(BACKUP_MESSAGES.damaged);
  }
  const { createdAt } = header;
  return { createdAt: typeof createdAt === "string" ? createdAt : "", meta };
}

/** Reads a whole backup or refuses it with one of the messages above. */
export async function readBackup(bytes: Uint8Array): Promise<BackupContents> {
  const changes: Change[] = [];
  const { createdAt, meta } = await readChanges(bytes, (change) => changes.push(change));
  return { createdAt, changes, meta };
}

export interface RestoreTarget {
  log: ChangeLog;
  /** Told of the greatest restored stamp, so the next local edit stamps later than all of them. */
  receive(hlc: string): void;
}

/** Changes staged in one host call while the next ones are read. */
const STAGED_PART = 5_000;

/** Appends a backup's changes in one transaction; returns how many the log did not hold yet. */
export async function restoreBackup(bytes: Uint8Array, target: RestoreTarget): Promise<number> {
  // The host stores each part while the next is read; the log sees them all at once.
  const staging = target.log.stageAppend();
  const parts: Promise<void>[] = [];
  let part: Change[] = [];
  let failure: unknown = null;
  const send = () => {
    parts.push(
      staging.add(part).catch((error: unknown) => {
        failure ??= error;
      }),
    );
    part = [];
  };
  let greatest: string | null = null;
  let meta: Map<string, string>;
  let added: number;
  try {
    ({ meta } = await readChanges(bytes, (change) => {
      // Stamps are checked well-formed, and their text order is their clock order.
      if (greatest === null || change.hlc > greatest) greatest = change.hlc;
      part.push(change);
      if (part.length === STAGED_PART) send();
    }));
    send();
    await Promise.all(parts);
    if (failure !== null) throw failure;
    if (greatest !== null) target.receive(greatest);
    // The log skips the stamps it holds already; the count tells how many were new.
    const before = await target.log.count();
    await staging.commit();
    added = (await target.log.count()) - before;
  } catch (error) {
    // Every part is answered before the staging is dropped.
    await Promise.all(parts);
    await staging.discard();
    throw error;
  }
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
