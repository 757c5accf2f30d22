// One materializer kept per change-log version. A local append folds its own
// few changes into the cache; anything else that moved the version (an append
// in between, a failed append, sync writing to the log directly) leaves the
// cache stale, and the next read rebuilds from the whole log.
import type { Change } from "../core/change";
import type { ChangeLog } from "../core/changeLog";
import type { State } from "./entities";
import { Materializer } from "./materializer";

export type StateLog = Pick<ChangeLog, "append" | "version" | "all">;

/** The log's changes with the version read before reading them. */
export interface LoadedLog {
  changes: readonly Change[];
  version: number;
}

interface CachedMaterializer {
  readonly materializer: Materializer;
  version: number;
}

export class StateCache {
  #cached: CachedMaterializer | null = null;

  /** `loaded`: the whole log as the caller just read it, so the first state needs no second read. */
  constructor(
    private readonly log: StateLog,
    loaded?: LoadedLog,
  ) {
    if (loaded === undefined) return;
    const materializer = new Materializer();
    materializer.add(loaded.changes);
    this.#cached = { materializer, version: loaded.version };
  }

  async state(): Promise<State> {
    const cached = this.#cached;
    if (cached && cached.version === this.log.version()) return cached.materializer.state();
    // The version read before the load: an append landing during it makes the cache stale.
    const version = this.log.version();
    const materializer = new Materializer();
    materializer.add(await this.log.all());
    this.#cached = { materializer, version };
    return materializer.state();
  }

  async append(changes: readonly Change[]): Promise<void> {
    const cached = this.#cached;
    const before = this.log.version();
    const wasCurrent = cached !== null && cached.version === before;
    await this.log.append(changes);
    if (wasCurrent && this.#cached === cached && this.log.version() === before + 1) {
      cached.materializer.add(changes);
      cached.version = before + 1;
    }
  }
}
