// The unit of storage, of merging and of the sync wire format.

export type JsonValue =
  null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** Every kind of record, in the order in which the state is built. */
export const ENTITY_KINDS = ["task", "project", "section", "page", "pagelink"] as const;

export type EntityKind = (typeof ENTITY_KINDS)[number];

const KNOWN_KINDS: ReadonlySet<unknown> = new Set(ENTITY_KINDS);

export function isEntityKind(value: unknown): value is EntityKind {
  return KNOWN_KINDS.has(value);
}

export interface Change {
  entity: string;
  id: string;
  field: string;
  value: JsonValue;
  hlc: string;
}
