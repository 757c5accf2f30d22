// The state as it will be once a batch of changes is stored, to draw before the
// host has answered. Each changed record is built the way the log's fold builds
// it, from its shown values with the batch's set, so the two agree.
import { isEntityKind, type Change, type EntityKind, type JsonValue } from "../core/change";
import type { State } from "../domain/entities";
import { SCHEMAS } from "../domain/schema";

type Records = ReadonlyMap<string, Readonly<Record<string, unknown>>>;

const recordsOf = (state: State, key: keyof State) => state[key] as unknown as Records;

/**
 * The state with the changes' values set in the records it holds; null when a change makes
 * a record (only the fold builds new ones) or carries a value the fold would refuse.
 */
export function aheadState(state: State, changes: readonly Change[]): State | null {
  const byKind = new Map<EntityKind, Map<string, Map<string, JsonValue>>>();
  for (const { entity, id, field, value } of changes) {
    if (!isEntityKind(entity)) return null;
    const schema = SCHEMAS[entity];
    const test = schema.fields.get(field);
    if (test === undefined || !test(value)) return null;
    if (!recordsOf(state, schema.stateKey).has(id)) return null;
    const ids = byKind.get(entity) ?? new Map<string, Map<string, JsonValue>>();
    const fields = ids.get(id) ?? new Map<string, JsonValue>();
    byKind.set(entity, ids.set(id, fields.set(field, value)));
  }
  const next: Partial<Record<keyof State, Records>> = {};
  for (const [kind, ids] of byKind) {
    const schema = SCHEMAS[kind];
    const records = new Map(recordsOf(state, schema.stateKey));
    for (const [id, fields] of ids) {
      const record = records.get(id) as Record<string, unknown>;
      const winner = (field: string) =>
        fields.has(field) ? fields.get(field) : (record[field] as JsonValue | undefined);
      const forGood =
        schema.permanentDeletion && (record.deleted === true || fields.get("deleted") === true);
      records.set(id, schema.build(id, winner, forGood) as unknown as Record<string, unknown>);
    }
    next[schema.stateKey] = records;
  }
  return { ...state, ...next } as State;
}

/** Whether the records the changes touch are the same in both states, field by field. */
export function sameRecords(a: State, b: State, changes: readonly Change[]): boolean {
  return changes.every((change) => {
    if (!isEntityKind(change.entity)) return false;
    const key = SCHEMAS[change.entity].stateKey;
    const one = recordsOf(a, key).get(change.id);
    const other = recordsOf(b, key).get(change.id);
    if (one === undefined || other === undefined) return one === other;
    return Object.keys(one).every(
      (field) => JSON.stringify(one[field]) === JSON.stringify(other[field]),
    );
  });
}
