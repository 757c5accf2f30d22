// Opening the device's storage: the change log, its node id, the clock seeded
// past every stored stamp, and the domain service over them.
import type { ChangeLog } from "../core/changeLog";
import { createHlcClock, seedClockFromLog, type HlcClock } from "../core/hlc";
import { DomainService } from "../domain/domainService";

export interface OpenedDatabase {
  log: ChangeLog;
  clock: HlcClock;
  domain: DomainService;
}

export interface OpenDatabaseOptions {
  openLog: () => Promise<ChangeLog>;
  newId: () => string;
  now: () => Date;
}

const NODE_ID_KEY = "nodeId";

/** Made once per database and kept for ever: a full resync leaves it too. */
export async function readOrCreateNodeId(log: ChangeLog, newId: () => string): Promise<string> {
  const stored = await log.getMeta(NODE_ID_KEY);
  if (stored) return stored;
  const nodeId = newId();
  await log.setMeta(NODE_ID_KEY, nodeId);
  return nodeId;
}

export async function openDatabase({
  openLog,
  newId,
  now,
}: OpenDatabaseOptions): Promise<OpenedDatabase> {
  const log = await openLog();
  const nodeId = await readOrCreateNodeId(log, newId);
  const clock = createHlcClock(nodeId, () => now().getTime());
  await seedClockFromLog(clock, log);
  return { log, clock, domain: new DomainService({ log, clock, newId, now }) };
}
