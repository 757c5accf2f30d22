// The unit of storage, of merging and of the sync wire format.

export type JsonValue =
  null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

export type EntityKind = "task" | "project" | "section" | "page" | "pagelink";

export interface Change {
  entity: string;
  id: string;
  field: string;
  value: JsonValue;
  hlc: string;
}
