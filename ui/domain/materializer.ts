// Folds field changes into the state: last writer wins per field, deletion is
// for good. The winner depends only on the set of changes, never on the order
// in which they arrive, so every device holding the same changes agrees.
import { ENTITY_KINDS, type EntityKind, type JsonValue } from "../core/change";
import { isValidHlc } from "../core/hlc";
import { emptyState, type State } from "./entities";
import { toJsonValue } from "./json";
import { SCHEMAS, type KindSchema } from "./schema";

export interface Winner {
  value: JsonValue;
  hlc: string;
}

/** One entity as a snapshot keeps it: the winner of each field and whether it is deleted for good. */
export interface SavedEntity {
  kind: EntityKind;
  id: string;
  deletedForGood: boolean;
  winners: Map<string, Winner>;
}

interface KindStore {
  schema: KindSchema<{ id: string }>;
  winners: Map<string, Map<string, Winner>>;
  deletedForGood: Set<string>;
  changed: Set<string>;
}

function beats(value: JsonValue, hlc: string, current: Winner): boolean {
  // Plain text order equals clock order for well-formed stamps.
  if (hlc !== current.hlc) return hlc > current.hlc;
  return JSON.stringify(value) > JSON.stringify(current.value);
}

export class Materializer {
  readonly #byKind = new Map<string, KindStore>(
    ENTITY_KINDS.map((kind) => [
      kind,
      { schema: SCHEMAS[kind], winners: new Map(), deletedForGood: new Set(), changed: new Set() },
    ]),
  );
  /** In the order in which the state is built. */
  readonly #stores: readonly KindStore[] = [...this.#byKind.values()];
  #state: State = emptyState();

  /** Folds changes in; anything malformed or invalid is skipped. */
  add(changes: readonly unknown[]): void {
    for (const change of changes) this.#fold(change);
  }

  /** Every entity folded so far, kind by kind. */
  *entities(): Generator<SavedEntity> {
    for (const [kind, store] of this.#byKind) {
      for (const [id, winners] of store.winners) {
        yield {
          kind: kind as EntityKind,
          id,
          deletedForGood: store.deletedForGood.has(id),
          winners,
        };
      }
    }
  }

  /**
   * Puts back an entity that `entities` gave, taking its winners map as its own; false,
   * keeping nothing of it, when it holds anything folding would refuse or is already here.
   */
  restore({ kind, id, deletedForGood, winners }: SavedEntity): boolean {
    const store = this.#byKind.get(kind);
    if (!store || store.winners.has(id)) return false;
    if (deletedForGood && !store.schema.permanentDeletion) return false;
    for (const [field, { value, hlc }] of winners) {
      const test = store.schema.fields.get(field);
      if (!test || !isValidHlc(hlc) || !test(value)) return false;
    }
    store.winners.set(id, winners);
    if (deletedForGood) store.deletedForGood.add(id);
    store.changed.add(id);
    return true;
  }

  /**
   * The same object while nothing changed; otherwise a new state sharing every
   * map and record that did not change.
   */
  state(): State {
    let next: State | null = null;
    for (const store of this.#stores) {
      if (store.changed.size === 0) continue;
      const key = store.schema.stateKey;
      let records: Map<string, { id: string }> | null = null;
      for (const id of store.changed) {
        const winners = store.winners.get(id);
        if (!winners || !store.schema.required.every((field) => winners.has(field))) continue;
        records ??= new Map<string, { id: string }>(this.#state[key]);
        records.set(id, store.schema.build(id, winners, store.deletedForGood.has(id)));
      }
      store.changed.clear();
      if (records) next = { ...(next ?? this.#state), [key]: records };
    }
    if (next) this.#state = next;
    return this.#state;
  }

  #fold(change: unknown): void {
    if (typeof change !== "object" || change === null || Array.isArray(change)) return;
    const { entity, id, field, hlc, value: raw } = change as Record<string, unknown>;
    if (typeof entity !== "string" || typeof id !== "string" || typeof field !== "string") return;
    const store = this.#byKind.get(entity);
    if (!store || typeof hlc !== "string" || !isValidHlc(hlc)) return;
    const test = store.schema.fields.get(field);
    const value = toJsonValue(raw);
    if (!test || value === undefined || !test(value)) return;

    if (field === "deleted" && value === true && store.schema.permanentDeletion) {
      if (!store.deletedForGood.has(id)) {
        store.deletedForGood.add(id);
        store.changed.add(id);
      }
    }

    let winners = store.winners.get(id);
    if (!winners) {
      winners = new Map();
      store.winners.set(id, winners);
    }
    const current = winners.get(field);
    if (current === undefined) winners.set(field, { value, hlc });
    else if (beats(value, hlc, current)) {
      // In place: a long log replaces winners far more often than it adds them.
      current.value = value;
      current.hlc = hlc;
    } else return;
    store.changed.add(id);
  }
}
