// Every write of the application goes through here: each operation reads the
// current state, checks its arguments, and appends one batch of changes.
import type { Change } from "../core/change";
import type { HlcClock } from "../core/hlc";
import { ChangeBatch } from "./changeBatch";
import type { State } from "./entities";
import { bindOperations, type BoundOperations } from "./operations";
import { StateCache, type LoadedState, type SnapshotPolicy, type StateLog } from "./stateCache";

export interface DomainServiceOptions {
  log: StateLog;
  clock: HlcClock;
  /** A new random version-4 UUID for every new task, project, section and page. */
  newId: () => string;
  now: () => Date;
  /** The state of the whole log, when the caller has just loaded it. */
  loaded?: LoadedState;
  /** When the state snapshot is saved; the default suits the app. */
  snapshots?: SnapshotPolicy;
}

export type DomainService = BoundOperations & {
  /** The same object while the log has not changed. */
  state(): Promise<State>;
  append(changes: readonly Change[]): Promise<void>;
};

export function createDomainService({
  log,
  clock,
  newId,
  now,
  loaded,
  snapshots,
}: DomainServiceOptions): DomainService {
  const cache = new StateCache(log, loaded, snapshots);
  const operations = bindOperations({
    state: () => cache.state(),
    newId,
    timestamp: () => now().toISOString(),
    batch: () => new ChangeBatch(clock),
    append: (changes) => cache.append(changes),
  });
  return {
    ...operations,
    state: () => cache.state(),
    append: (changes) => cache.append(changes),
  };
}
