// Folds field changes into the state: last writer wins per field, deletion is
// for good. The winner depends only on the set of changes, never on the order
// in which they arrive, so every device holding the same changes agrees.
//
// The winners are kept flat, one cell per entity and field: its value in one
// array and its stamp as two numbers side by side in a typed array, the
// milliseconds and the counter with the node's number. A long log replaces
// winners far more often than it adds them: this way a replacement allocates
// nothing, touches little memory, and the collector has few objects to trace
// however large the state grows.
import { ENTITY_KINDS, type EntityKind, type JsonValue } from "../core/change";
import { formatHlc, isValidHlc } from "../core/hlc";
import { emptyState, type State } from "./entities";
import { toJsonValue } from "./json";
import { SCHEMAS, type KindSchema, type Winners } from "./schema";

/** A stamp is "13 digits-4 digits-node". */
const NODE_AT = 19;
const MAX_MS = 9_999_999_999_999;
const MAX_COUNTER = 9999;
/** No winner in the cell; no node seen yet. */
const NONE = -1;
/** The second number of a stamp is counter × NODE_SPAN + node. */
const NODE_SPAN = 2 ** 32;

/** One field of a run of entities as a snapshot keeps it, aligned with their ids. */
export interface SavedColumn {
  values: JsonValue[];
  /** NONE (-1) where the entity has no winner for the field. */
  ms: number[];
  counters: number[];
  /** Indexes into the node names. */
  nodes: number[];
}

/** A run of entities of one kind: ids, those deleted for good, and a column per field. */
export interface SavedKind {
  kind: EntityKind;
  ids: string[];
  /** Indexes into `ids`. */
  gone: number[];
  fields: Record<string, SavedColumn>;
}

/** A field's place in an entity's cells and the test its values pass. */
interface Column {
  index: number;
  test: (value: JsonValue) => boolean;
}

interface KindStore {
  readonly kind: EntityKind;
  readonly schema: KindSchema<{ id: string }>;
  readonly fields: readonly string[];
  readonly columns: ReadonlyMap<string, Column>;
  readonly required: readonly number[];
  readonly deletedColumn: number;
  readonly slotOf: Map<string, number>;
  readonly ids: string[];
  /** Cell `slot * fields.length + column`; undefined where there is no winner. */
  readonly values: (JsonValue | undefined)[];
  /** The cell's stamp at `2 * cell`: milliseconds, then counter and node. */
  stamps: Float64Array;
  deletedForGood: Uint8Array;
  /** Per slot, 1 while it is in `changed`. */
  pending: Uint8Array;
  /** Slots changed since the last state. */
  changed: number[];
}

function kindStore(kind: EntityKind): KindStore {
  const schema = SCHEMAS[kind];
  const fields = [...schema.fields.keys()];
  const columns = new Map(
    [...schema.fields].map(([field, test], index) => [field, { index, test }]),
  );
  const indexOf = (field: string) => columns.get(field)?.index ?? NONE;
  const capacity = 16;
  return {
    kind,
    schema,
    fields,
    columns,
    required: schema.required.map(indexOf),
    deletedColumn: schema.permanentDeletion ? indexOf("deleted") : NONE,
    slotOf: new Map(),
    ids: [],
    values: [],
    stamps: new Float64Array(2 * capacity * fields.length),
    deletedForGood: new Uint8Array(capacity),
    pending: new Uint8Array(capacity),
    changed: [],
  };
}

function grown<T extends Float64Array | Uint8Array>(array: T, length: number): T {
  const next = new (array.constructor as new (length: number) => T)(length);
  next.set(array);
  return next;
}

/** Room for this many slots, so a long run of new ones grows the arrays once. */
function reserve(store: KindStore, slots: number): void {
  if (slots <= store.deletedForGood.length) return;
  const width = store.fields.length;
  store.stamps = grown(store.stamps, 2 * slots * width);
  store.deletedForGood = grown(store.deletedForGood, slots);
  store.pending = grown(store.pending, slots);
}

function slotFor(store: KindStore, id: string): number {
  let slot = store.slotOf.get(id);
  if (slot !== undefined) return slot;
  slot = store.ids.length;
  store.slotOf.set(id, slot);
  store.ids.push(id);
  const width = store.fields.length;
  for (let i = 0; i < width; i++) store.values.push(undefined);
  if (slot === store.deletedForGood.length) reserve(store, slot * 2);
  return slot;
}

function markChanged(store: KindStore, slot: number): void {
  if (store.pending[slot] === 1) return;
  store.pending[slot] = 1;
  store.changed.push(slot);
}

/** The number the digits from `from` to `to` spell, or NONE when one is not a digit. */
function digits(text: string, from: number, to: number): number {
  let n = 0;
  for (let i = from; i < to; i++) {
    const digit = text.charCodeAt(i) - 48;
    if (!(digit >= 0 && digit <= 9)) return NONE;
    n = n * 10 + digit;
  }
  return n;
}

const DASH = 45;

const isCountUpTo = (value: unknown, max: number): value is number =>
  Number.isInteger(value) && (value as number) >= 0 && (value as number) <= max;

export class Materializer {
  readonly #byKind = new Map<string, KindStore>(ENTITY_KINDS.map((k) => [k, kindStore(k)]));
  /** In the order in which the state is built. */
  readonly #stores: readonly KindStore[] = [...this.#byKind.values()];
  readonly #nodeNames: string[] = [];
  readonly #nodeOf = new Map<string, number>();
  #state: State = emptyState();

  /** Folds changes in; anything malformed or invalid is skipped. */
  add(changes: readonly unknown[]): void {
    for (const change of changes) this.#fold(change);
  }

  /** The node names that saved stamps refer to by index. */
  nodeNames(): readonly string[] {
    return this.#nodeNames;
  }

  /** Every entity folded so far, kind by kind, in runs of at most `size`. */
  *saved(size: number): Generator<SavedKind> {
    for (const store of this.#stores) {
      const width = store.fields.length;
      for (let first = 0; first < store.ids.length; first += size) {
        const end = Math.min(store.ids.length, first + size);
        const gone: number[] = [];
        for (let slot = first; slot < end; slot++) {
          if (store.deletedForGood[slot] === 1) gone.push(slot - first);
        }
        const fields: Record<string, SavedColumn> = {};
        store.fields.forEach((field, c) => {
          const saved: SavedColumn = { values: [], ms: [], counters: [], nodes: [] };
          for (let cell = first * width + c; cell < end * width; cell += width) {
            const value = store.values[cell];
            const second = store.stamps[2 * cell + 1] ?? 0;
            const counter = Math.floor(second / NODE_SPAN);
            saved.values.push(value ?? null);
            saved.ms.push(value === undefined ? NONE : (store.stamps[2 * cell] ?? NONE));
            saved.counters.push(value === undefined ? 0 : counter);
            saved.nodes.push(value === undefined ? 0 : second - counter * NODE_SPAN);
          }
          fields[field] = saved;
        });
        yield { kind: store.kind, ids: store.ids.slice(first, end), gone, fields };
      }
    }
  }

  /**
   * Puts back a run that `saved` gave, whose stamps name `nodeNames` by index; false,
   * keeping nothing of it, when it holds anything folding would refuse or an entity
   * already here.
   */
  restore(run: SavedKind, nodeNames: readonly string[]): boolean {
    const store = this.#byKind.get(run.kind);
    if (!store || !this.#restorable(store, run, nodeNames)) return false;
    const nodes = nodeNames.map((name) => this.#node(name));
    const width = store.fields.length;
    const { ids, gone, fields } = run;
    const first = store.ids.length;
    reserve(store, first + ids.length);
    for (const id of ids) slotFor(store, id);
    // Plain loops: a snapshot is read once, mostly before the engine optimises anything.
    for (const [field, saved] of Object.entries(fields)) {
      const { values, ms, counters } = saved;
      const savedNodes = saved.nodes;
      const c = store.columns.get(field)?.index ?? 0;
      for (let i = 0; i < ids.length; i++) {
        const at = ms[i] ?? NONE;
        if (at === NONE) continue;
        const cell = (first + i) * width + c;
        store.values[cell] = values[i];
        store.stamps[2 * cell] = at;
        store.stamps[2 * cell + 1] =
          (counters[i] ?? 0) * NODE_SPAN + (nodes[savedNodes[i] ?? 0] ?? 0);
      }
    }
    for (const i of gone) store.deletedForGood[first + i] = 1;
    for (let slot = first; slot < store.ids.length; slot++) markChanged(store, slot);
    return true;
  }

  #restorable(store: KindStore, run: SavedKind, nodeNames: readonly string[]): boolean {
    const { ids, gone, fields } = run;
    if (!Array.isArray(ids) || !Array.isArray(gone)) return false;
    if (typeof fields !== "object" || fields === null) return false;
    if (!nodeNames.every((name) => typeof name === "string" && isValidHlc(formatHlc(0, 0, name)))) {
      return false;
    }
    const unique = new Set<unknown>();
    for (const id of ids) {
      if (typeof id !== "string" || store.slotOf.has(id) || unique.has(id)) return false;
      unique.add(id);
    }
    if (gone.length > 0 && !store.schema.permanentDeletion) return false;
    if (!gone.every((i) => isCountUpTo(i, ids.length - 1))) return false;
    const lastNode = nodeNames.length - 1;
    for (const [field, saved] of Object.entries(fields)) {
      const column = store.columns.get(field);
      if (column === undefined || typeof saved !== "object" || saved === null) return false;
      const { values, ms, counters, nodes } = saved;
      const columns = [values, ms, counters, nodes];
      if (!columns.every((list) => Array.isArray(list) && list.length === ids.length)) {
        return false;
      }
      const test = column.test;
      for (let i = 0; i < ids.length; i++) {
        const at: unknown = ms[i];
        if (at === NONE) continue;
        const counter: unknown = counters[i];
        const node: unknown = nodes[i];
        if (typeof at !== "number" || !(at >= 0 && at <= MAX_MS && Math.floor(at) === at)) {
          return false;
        }
        if (typeof counter !== "number" || !(counter >= 0 && counter <= MAX_COUNTER)) return false;
        if (typeof node !== "number" || !(node >= 0 && node <= lastNode)) return false;
        if (Math.floor(counter) !== counter || Math.floor(node) !== node) return false;
        const value = values[i];
        if (value === undefined || !test(value)) return false;
      }
    }
    return true;
  }

  /**
   * The same object while nothing changed; otherwise a new state sharing every
   * map and record that did not change.
   */
  state(): State {
    let next: State | null = null;
    for (const store of this.#stores) {
      if (store.changed.length === 0) continue;
      const key = store.schema.stateKey;
      const width = store.fields.length;
      let base = 0;
      const winners: Winners = (field) => {
        const column = store.columns.get(field);
        return column === undefined ? undefined : store.values[base + column.index];
      };
      let records: Map<string, { id: string }> | null = null;
      for (const slot of store.changed) {
        store.pending[slot] = 0;
        base = slot * width;
        if (!store.required.every((c) => store.values[base + c] !== undefined)) continue;
        records ??= new Map<string, { id: string }>(this.#state[key]);
        const id = store.ids[slot] ?? "";
        records.set(id, store.schema.build(id, winners, store.deletedForGood[slot] === 1));
      }
      store.changed = [];
      if (records) next = { ...(next ?? this.#state), [key]: records };
    }
    if (next) this.#state = next;
    return this.#state;
  }

  #node(name: string): number {
    let node = this.#nodeOf.get(name);
    if (node === undefined) {
      node = this.#nodeNames.length;
      this.#nodeNames.push(name);
      this.#nodeOf.set(name, node);
    }
    return node;
  }

  #lastNode = NONE;
  /** The stamp `#stamp` read last, after its milliseconds. */
  #second = 0;

  /**
   * The milliseconds of a well-formed stamp, its counter and node in `#second`; NONE
   * for anything else. A log mostly repeats the node before, whose name was checked.
   */
  #stamp(hlc: string): number {
    const ms = digits(hlc, 0, 13);
    const counter = digits(hlc, 14, 18);
    if (ms === NONE || counter === NONE || hlc.charCodeAt(13) !== DASH) return NONE;
    if (hlc.charCodeAt(18) !== DASH) return NONE;
    let node = this.#lastNode;
    const name = this.#nodeNames[node];
    if (
      name === undefined ||
      hlc.length - NODE_AT !== name.length ||
      !hlc.startsWith(name, NODE_AT)
    ) {
      if (!isValidHlc(hlc)) return NONE;
      node = this.#node(hlc.slice(NODE_AT));
      this.#lastNode = node;
    }
    this.#second = counter * NODE_SPAN + node;
    return ms;
  }

  #fold(change: unknown): void {
    if (typeof change !== "object" || change === null || Array.isArray(change)) return;
    const { entity, id, field, hlc, value: raw } = change as Record<string, unknown>;
    if (typeof entity !== "string" || typeof id !== "string" || typeof field !== "string") return;
    const store = this.#byKind.get(entity);
    if (!store || typeof hlc !== "string") return;
    const ms = this.#stamp(hlc);
    const second = this.#second;
    const column = store.columns.get(field);
    if (ms === NONE || column === undefined) return;
    const value = toJsonValue(raw);
    if (value === undefined || !column.test(value)) return;

    const slot = slotFor(store, id);
    if (
      column.index === store.deletedColumn &&
      value === true &&
      store.deletedForGood[slot] === 0
    ) {
      store.deletedForGood[slot] = 1;
      markChanged(store, slot);
    }

    const cell = slot * store.fields.length + column.index;
    const current = store.values[cell];
    if (current !== undefined && !this.#beats(store, cell, value, ms, second)) return;
    store.values[cell] = value;
    store.stamps[2 * cell] = ms;
    store.stamps[2 * cell + 1] = second;
    markChanged(store, slot);
  }

  /** Whether a change beats the cell's winner: the later stamp, then the greater value's text. */
  #beats(store: KindStore, cell: number, value: JsonValue, ms: number, second: number): boolean {
    const heldMs = store.stamps[2 * cell] ?? 0;
    if (ms !== heldMs) return ms > heldMs;
    const held = store.stamps[2 * cell + 1] ?? 0;
    if (second !== held) {
      const counter = Math.floor(second / NODE_SPAN);
      const heldCounter = Math.floor(held / NODE_SPAN);
      if (counter !== heldCounter) return counter > heldCounter;
      const node = this.#nodeNames[second - counter * NODE_SPAN] ?? "";
      return node > (this.#nodeNames[held - heldCounter * NODE_SPAN] ?? "");
    }
    return JSON.stringify(value) > JSON.stringify(store.values[cell]);
  }
}
