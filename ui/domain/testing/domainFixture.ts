// A domain service over the real change log, through the real host bridge on
// a temporary database, with predictable ids and a fixed time.
import { expect } from "vitest";
import { startBridge, type BridgeHost } from "../../../tests/support/bridgeHost";
import type { Change } from "../../core/change";
import type { ChangeLog } from "../../core/changeLog";
import { createHlcClock, type HlcClock } from "../../core/hlc";
import { openLocalDatabase } from "../../core/localDatabase";
import { createDomainService, type DomainService } from "../domainService";
import type { State } from "../entities";
import { seedChanges, stamper, type Seed } from "./states";

export const NOW = new Date("2025-01-15T10:00:00.000Z");
export const NOW_ISO = NOW.toISOString();

/** Ids handed out in order: new-1, new-2, … */
export function sequentialIds(prefix = "new"): () => string {
  let next = 1;
  return () => `${prefix}-${next++}`;
}

export interface DomainFixture {
  host: BridgeHost;
  log: ChangeLog;
  clock: HlcClock;
  domain: DomainService;
  /** Stores records as if another device had written them long ago. */
  seed(seed: Seed): Promise<void>;
  /** The changes stored since the last call (or the seed). */
  written(): Promise<Change[]>;
  state(): Promise<State>;
  close(): Promise<void>;
}

export async function openDomainFixture(): Promise<DomainFixture> {
  const host = startBridge();
  const log = await openLocalDatabase(host.invoke);
  const clock = createHlcClock("device", () => NOW.getTime());
  const domain = createDomainService({ log, clock, newId: sequentialIds(), now: () => NOW });
  // One stamper for every seed: a repeated stamp would be skipped by the log.
  const seedStamp = stamper("seed");
  let seen = 0;
  const written = async () => {
    const all = await log.all();
    const fresh = all.slice(seen);
    seen = all.length;
    return fresh;
  };
  return {
    host,
    log,
    clock,
    domain,
    async seed(seed) {
      await log.append(seedChanges(seed, seedStamp));
      await written();
    },
    written,
    state: () => domain.state(),
    close: () => host.close(),
  };
}

/** The changes without their stamps, as [entity, id, field, value]. */
export function rows(changes: readonly Change[]): [string, string, string, unknown][] {
  return changes.map(({ entity, id, field, value }) => [entity, id, field, value]);
}

/** Stamps of one device's batch: strictly increasing in write order. */
export function isStrictlyIncreasing(changes: readonly Change[]): boolean {
  return changes.every((change, i) => i === 0 || change.hlc > changes[i - 1].hlc);
}

/** Checks that an operation stored nothing; `fixture` gives the one the running test opened. */
export function writeChecks(fixture: () => DomainFixture) {
  return {
    /** It fails with that message and stores nothing. */
    async expectRefused(call: () => Promise<unknown>, message: string) {
      const f = fixture();
      const version = f.log.version();
      await expect(call()).rejects.toThrow(new Error(message));
      expect(f.log.version()).toBe(version);
      expect(await f.written()).toEqual([]);
    },
    /** It succeeds and stores nothing. */
    async expectNothingWritten(call: () => Promise<unknown>) {
      const f = fixture();
      const version = f.log.version();
      await call();
      expect(f.log.version()).toBe(version);
    },
  };
}
