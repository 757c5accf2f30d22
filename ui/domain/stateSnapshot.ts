// The folded state as text parts for the database, with the log position it
// reflects, and back. The log stays the source of truth: parts of another
// format, damaged, or holding anything folding would refuse give nothing, and
// the caller folds the whole log instead.
import { ENTITY_KINDS } from "../core/change";
import { isValidHlc } from "../core/hlc";
import type { LogPosition } from "../core/changeLog";
import { Materializer, type SavedKind } from "./materializer";
import { SCHEMAS } from "./schema";

/**
 * Raised whenever the parts' layout or meaning changes, or what a field accepts: a
 * snapshot folded under other rules would lack what they accept now, so it is ignored.
 */
export const SNAPSHOT_FORMAT = 2;
/** The kinds and their fields: a snapshot folded before a field existed is ignored. */
const SCHEMA = ENTITY_KINDS.map((kind) => `${kind}:${[...SCHEMAS[kind].fields.keys()]}`).join(";");
/** Entities in one part, all of one kind: each part is encoded in one go, with a pause between parts. */
const PART_ENTITIES = 5_000;

/** What the snapshot says about the log it was folded from, up to its position. */
export interface SnapshotPlace {
  position: LogPosition | null;
  /** Rows up to the position that could not be read. */
  skipped: number;
  /** The greatest well-formed stamp up to the position. */
  greatest: string | null;
}

export interface Snapshot extends SnapshotPlace {
  materializer: Materializer;
}

interface Header extends SnapshotPlace {
  format: number;
  schema: string;
  /** Node ids of the stamps, which the parts name by their index. */
  nodes: string[];
  parts: { length: number; hash: number }[];
  /** The hash of everything above, so a changed header is told apart too. */
  check: number;
}

const headerCheck = (header: Omit<Header, "check">) =>
  hash(
    JSON.stringify([
      header.format,
      header.schema,
      header.position,
      header.skipped,
      header.greatest,
      header.nodes,
      header.parts,
    ]),
  );

/** FNV-1a over the UTF-16 code units: a part changed behind the app's back is told apart. */
function hash(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  return h >>> 0;
}

// Parts are stored gzipped, as base64 text: about a sixth of the size, and the page's
// time to read a snapshot is mostly the text crossing from the host.
async function pack(text: string): Promise<string> {
  const zipped = new Blob([text]).stream().pipeThrough(new CompressionStream("gzip"));
  const bytes = new Uint8Array(await new Response(zipped).arrayBuffer());
  // Native where the engine has it, as in reading back.
  const native = (bytes as { toBase64?: () => string }).toBase64;
  if (native) return native.call(bytes);
  let binary = "";
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  }
  return btoa(binary);
}

/** The packed text back, or undefined when it is not what `pack` wrote. */
const base64 = Uint8Array as unknown as {
  fromBase64?: (text: string) => Uint8Array<ArrayBuffer>;
};

function bytesOf(text: string): Uint8Array<ArrayBuffer> {
  // Native where the engine has it: a tenth of the time of the loop.
  if (base64.fromBase64) return base64.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function unpack(text: string): Promise<string | undefined> {
  try {
    const bytes = bytesOf(text);
    const unzipped = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return await new Response(unzipped).text();
  } catch {
    return undefined;
  }
}

/**
 * The parts for `saveSnapshot`: a header first, then the entities. `pause` runs between
 * parts so that a large state is encoded without holding up the page for long.
 */
export async function encodeSnapshot(
  materializer: Materializer,
  place: SnapshotPlace,
  pause: () => Promise<void>,
): Promise<string[]> {
  const bodies: string[] = [];
  for (const run of materializer.saved(PART_ENTITIES)) {
    bodies.push(await pack(JSON.stringify(run)));
    await pause();
  }
  const header = {
    format: SNAPSHOT_FORMAT,
    schema: SCHEMA,
    ...place,
    // Taken last: the parts name no node beyond it.
    nodes: [...materializer.nodeNames()],
    parts: bodies.map((body) => ({ length: body.length, hash: hash(body) })),
  };
  return [JSON.stringify({ ...header, check: headerCheck(header) }), ...bodies];
}

const isCount = (value: unknown): value is number =>
  typeof value === "number" && Number.isSafeInteger(value) && value >= 0;

function isPosition(value: unknown): value is LogPosition | null {
  if (value === null) return true;
  if (typeof value !== "object" || Array.isArray(value)) return false;
  const { row, stamp, rewrites } = value as Record<string, unknown>;
  return Number.isSafeInteger(row) && typeof stamp === "string" && isCount(rewrites);
}

function readHeader(text: string | undefined): Header | null {
  const header = parse(text);
  if (typeof header !== "object" || header === null || Array.isArray(header)) return null;
  const fields = header as Record<string, unknown>;
  const { format, schema, position, skipped, greatest, nodes, parts, check } = fields;
  if (format !== SNAPSHOT_FORMAT || schema !== SCHEMA) return null;
  if (!isPosition(position) || !isCount(skipped)) return null;
  if (greatest !== null && !isValidHlc(greatest)) return null;
  if (!Array.isArray(nodes) || !nodes.every((node) => typeof node === "string")) return null;
  if (!Array.isArray(parts)) return null;
  for (const part of parts) {
    if (typeof part !== "object" || part === null) return null;
    const { length, hash: sum } = part as Record<string, unknown>;
    if (!isCount(length) || !isCount(sum)) return null;
  }
  const read = header as Header;
  return check === headerCheck(read) ? read : null;
}

function parse(text: string | undefined): unknown {
  if (text === undefined) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The state the parts hold, or null when they are not a whole, undamaged snapshot of this format. */
export async function decodeSnapshot(parts: readonly string[]): Promise<Snapshot | null> {
  const header = readHeader(parts[0]);
  if (header === null || header.parts.length !== parts.length - 1) return null;
  const bodies = parts.slice(1);
  const intact = header.parts.every(({ length, hash: sum }, i) => {
    const body = bodies[i] ?? "";
    return body.length === length && hash(body) === sum;
  });
  if (!intact) return null;
  // All unpacked at once, so the later parts are unzipped while the earlier ones are read.
  const texts = bodies.map(unpack);
  const materializer = new Materializer();
  for (const text of texts) {
    const run = parse(await text);
    if (typeof run !== "object" || run === null || Array.isArray(run)) return null;
    if (!materializer.restore(run as SavedKind, header.nodes)) return null;
  }
  const { position, skipped, greatest } = header;
  return { materializer, position, skipped, greatest };
}
