// Opening the device's storage: the change log, its node id, the clock seeded
// past every stored stamp, and the domain service over them.
import type { ChangeLog } from "../core/changeLog";
import { createHlcClock, type HlcClock } from "../core/hlc";
import { createDomainService, type DomainService } from "../domain/domainService";
import { loadState } from "../domain/stateCache";

export interface OpenedDatabase {
  log: ChangeLog;
  clock: HlcClock;
  domain: DomainService;
  /** Stored changes that could not be read when the database was opened; they stay stored. */
  unreadable: number;
}

export interface OpenDatabaseOptions {
  openLog: () => Promise<ChangeLog>;
  newId: () => string;
  now: () => Date;
}

const NODE_ID_KEY = "nodeId";
/** Where the node id was made: a digest of the installation the host names. */
const NODE_HOME_KEY = "nodeHome";

async function digest(text: string): Promise<string> {
  const bytes = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, "0")).join("");
}

/** Null when the host cannot say: the stored node id is then kept as it is. */
async function nodeHome(log: ChangeLog): Promise<string | null> {
  try {
    return await digest(await log.installation());
  } catch {
    return null;
  }
}

/**
 * Made once per database and installation, and kept for ever (a full resync leaves it
 * too). A copy of the database opened on another machine or in another folder mints
 * its own: two devices sharing a node id would stamp different edits alike and never
 * converge.
 */
export async function readOrCreateNodeId(log: ChangeLog, newId: () => string): Promise<string> {
  const [stored, storedHome, home] = await Promise.all([
    log.getMeta(NODE_ID_KEY),
    log.getMeta(NODE_HOME_KEY),
    nodeHome(log),
  ]);
  if (stored) {
    if (home === null || storedHome === home) return stored;
    if (storedHome === null) {
      // Made before installations were told apart: this one takes it.
      await log.setMeta(NODE_HOME_KEY, home);
      return stored;
    }
  }
  const nodeId = newId();
  // Together: cut off before both are written, the next start mints again.
  const entries: [string, string][] = [[NODE_ID_KEY, nodeId]];
  if (home !== null) entries.push([NODE_HOME_KEY, home]);
  await log.setMetas(entries);
  return nodeId;
}

export function unreadableMessage(count: number): string {
  return count === 1
    ? "1 stored change could not be read. It is left as it is; everything else is shown."
    : `${count} stored changes could not be read. They are left as they are; everything else is shown.`;
}

export async function openDatabase({
  openLog,
  newId,
  now,
}: OpenDatabaseOptions): Promise<OpenedDatabase> {
  const log = await openLog();
  // One load serves the first state and the clock, which goes past every stored stamp;
  // it needs no node id, so the two are read together.
  const [nodeId, loaded] = await Promise.all([readOrCreateNodeId(log, newId), loadState(log)]);
  const clock = createHlcClock(nodeId, () => now().getTime());
  if (loaded.place.greatest !== null) clock.receive(loaded.place.greatest);
  const domain = createDomainService({ log, clock, newId, now, loaded });
  return { log, clock, domain, unreadable: loaded.place.skipped };
}
