// The unit of storage, of merging and of the sync wire format.

export type JsonValue =
  null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

export type EntityKind = "task" | "project" | "section" | "page" | "pagelink";

const ENTITY_KINDS: ReadonlySet<unknown> = new Set<EntityKind>([
  "task",
  "project",
  "section",
  "page",
  "pagelink",
]);

export function isEntityKind(value: unknown): value is EntityKind {
  return ENTITY_KINDS.has(value);
}

export interface Change {
  entity: string;
  id: string;
  field: string;
  value: JsonValue;
  hlc: string;
}
