// One materializer kept per change-log version, with the log position it has
// read up to. A local append folds its own few changes into it; anything else
// that moved the version (sync writing to the log directly, a restore, appends
// that overlapped, a failed append) is caught up by folding the rows after that
// position, or the whole log when the log no longer holds the position.
// Folding is order-free and folding a change twice changes nothing, so a
// re-read row is harmless. Opening starts from the state snapshot stored in the
// database when the log still holds its position, and a snapshot is saved again
// once enough was folded beyond it.
import type { Change } from "../core/change";
import type { ChangeLog, LogPosition } from "../core/changeLog";
import { SerialQueue } from "../core/serialQueue";
import type { State } from "./entities";
import { Materializer } from "./materializer";
import { decodeSnapshot, encodeSnapshot, type SnapshotPlace } from "./stateSnapshot";

export type StateLog = Pick<
  ChangeLog,
  "append" | "version" | "readAfter" | "rewrites" | "holds" | "snapshot" | "saveSnapshot"
>;

/** When and how the snapshot is saved. */
export interface SnapshotPolicy {
  /** Changes folded beyond the stored snapshot before another is saved. */
  after: number;
  /** Runs the save later, off the path of whatever asked for the state. */
  schedule: (save: () => void) => void;
  /** Between the parts of an encoding. */
  pause: () => Promise<void>;
}

export const DEFAULT_SNAPSHOT_POLICY: SnapshotPolicy = {
  after: 10_000,
  schedule: (save) => setTimeout(save, 3_000),
  pause: () => new Promise((resolve) => setTimeout(resolve, 0)),
};

/** A materializer and what it has read of the log. */
export interface LoadedState {
  readonly materializer: Materializer;
  /** The log's version read before the load. */
  version: number;
  place: SnapshotPlace;
  /** Changes folded beyond the stored snapshot's position. */
  unsaved: number;
}

const greater = (a: string | null, b: string | null) =>
  a === null || (b !== null && b > a) ? b : a;

/**
 * Folds the rows after the loaded position into its materializer and moves the position on.
 * `rewrites`: the log's count of them, when read already.
 */
async function catchUp(log: StateLog, loaded: LoadedState, rewrites?: number): Promise<void> {
  const version = log.version();
  let folded = 0;
  const onPage = (changes: Change[]) => {
    loaded.materializer.add(changes);
    folded += changes.length;
  };
  const read = await log.readAfter(loaded.place.position, onPage, rewrites);
  loaded.version = version;
  loaded.place = {
    position: read.position,
    skipped: loaded.place.skipped + read.skipped,
    greatest: greater(loaded.place.greatest, read.greatest),
  };
  loaded.unsaved += folded;
}

async function storedSnapshot(log: StateLog): Promise<LoadedState | null> {
  let parts: string[];
  try {
    parts = await log.snapshot();
  } catch {
    // Only a cache: the log is read instead.
    return null;
  }
  if (parts.length === 0) return null;
  performance.mark("tallyfern:snapshot-read");
  const snapshot = await decodeSnapshot(parts);
  const held =
    snapshot !== null && (snapshot.position === null || (await log.holds(snapshot.position)));
  if (snapshot === null || !held) {
    // Replaced as soon as the log is folded.
    return { ...empty(), unsaved: Number.POSITIVE_INFINITY };
  }
  const { materializer, ...place } = snapshot;
  return { materializer, version: 0, place, unsaved: 0 };
}

function empty(): LoadedState {
  const place = { position: null, skipped: 0, greatest: null };
  return { materializer: new Materializer(), version: 0, place, unsaved: 0 };
}

/** The state of the whole log: the stored snapshot, when the log still holds it, and the rows after it. */
export async function loadState(log: StateLog): Promise<LoadedState> {
  // Marks on the page's timeline, where profilers and the start-up benchmark read them.
  // The count of rewrites comes beside the snapshot: read before the rows, as a
  // position needs, without a round trip of its own.
  const [stored, rewrites] = await Promise.all([storedSnapshot(log), log.rewrites()]);
  const loaded = stored ?? empty();
  performance.mark("tallyfern:snapshot-loaded");
  await catchUp(log, loaded, rewrites);
  performance.mark("tallyfern:log-folded");
  // The records are built here, for the first state, which asks next.
  loaded.materializer.state();
  performance.mark("tallyfern:state-built");
  return loaded;
}

export class StateCache {
  #cached: LoadedState | null;
  /** Catch-ups one at a time, so none counts the rows another has read. */
  readonly #loads = new SerialQueue();
  #saving = false;

  /** `loaded`: what the caller just loaded, so the first state needs no second read. */
  constructor(
    private readonly log: StateLog,
    loaded?: LoadedState,
    private readonly snapshots: SnapshotPolicy = DEFAULT_SNAPSHOT_POLICY,
  ) {
    this.#cached = loaded ?? null;
    this.#saveWhenDue();
  }

  async state(): Promise<State> {
    const cached = this.#cached;
    if (cached && cached.version === this.log.version()) return cached.materializer.state();
    return this.#loads.run(async () => {
      const current = this.#cached;
      if (current && current.version === this.log.version()) return current.materializer.state();
      this.#cached = await this.#caughtUp(current);
      this.#saveWhenDue();
      return this.#cached.materializer.state();
    });
  }

  async append(changes: readonly Change[]): Promise<void> {
    const cached = this.#cached;
    const before = this.log.version();
    const wasCurrent = cached !== null && cached.version === before;
    await this.log.append(changes);
    if (wasCurrent && this.#cached === cached && this.log.version() === before + 1) {
      cached.materializer.add(changes);
      cached.version = before + 1;
      cached.unsaved += changes.length;
      this.#saveWhenDue();
    }
  }

  async #caughtUp(cached: LoadedState | null): Promise<LoadedState> {
    if (cached !== null && (await this.#holds(cached.place.position))) {
      await catchUp(this.log, cached);
      return cached;
    }
    return loadState(this.log);
  }

  #holds(position: LogPosition | null): Promise<boolean> {
    return position === null ? Promise.resolve(true) : this.log.holds(position);
  }

  #saveWhenDue(): void {
    if (this.#saving || (this.#cached?.unsaved ?? 0) < this.snapshots.after) return;
    this.#saving = true;
    this.snapshots.schedule(() => {
      void this.#save()
        .catch(() => undefined)
        .finally(() => {
          this.#saving = false;
        });
    });
  }

  /** Catches up first, so the snapshot's position is as far as the log goes now. */
  async #save(): Promise<void> {
    await this.state();
    const cached = this.#cached;
    if (cached === null) return;
    const { place, unsaved } = cached;
    const parts = await encodeSnapshot(cached.materializer, place, this.snapshots.pause);
    await this.log.saveSnapshot(parts);
    // What was folded while this one was encoded counts towards the next.
    cached.unsaved = cached.unsaved > unsaved ? cached.unsaved - unsaved : 0;
  }
}
