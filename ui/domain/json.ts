// Values as the change log stores and reads them back, so that folding a change
// directly gives the same state as folding it after a round trip through the log.
import type { JsonValue } from "../core/change";

// Deeper than any value the application writes; guards against cycles.
const MAX_DEPTH = 32;

/**
 * A fresh copy of plain data as JSON would carry it: undefined becomes null (or
 * drops out of an object), non-finite numbers become null. Undefined for what
 * JSON cannot carry (a bigint, a symbol, a cycle).
 */
export function toJsonValue(value: unknown): JsonValue | undefined {
  return copy(value, 0);
}

function copy(value: unknown, depth: number): JsonValue | undefined {
  switch (typeof value) {
    case "string":
    case "boolean":
      return value;
    case "number":
      return Number.isFinite(value) ? value : null;
    case "undefined":
      return null;
    case "object":
      if (value === null) return null;
      if (depth >= MAX_DEPTH) return undefined;
      return Array.isArray(value) ? copyArray(value, depth) : copyObject(value, depth);
    default:
      return undefined;
  }
}

function copyArray(items: readonly unknown[], depth: number): JsonValue[] | undefined {
  const values: JsonValue[] = [];
  for (const item of items) {
    const value = typeof item === "function" ? null : copy(item, depth + 1);
    if (value === undefined) return undefined;
    values.push(value);
  }
  return values;
}

function copyObject(object: object, depth: number): { [key: string]: JsonValue } | undefined {
  const copied: { [key: string]: JsonValue } = {};
  for (const key of Object.keys(object)) {
    const item = (object as Record<string, unknown>)[key];
    if (item === undefined || typeof item === "function") continue;
    const value = copy(item, depth + 1);
    if (value === undefined) return undefined;
    // Defined, not assigned, so a "__proto__" key stays plain data.
    if (key === "__proto__") {
      Object.defineProperty(copied, key, {
        value,
        enumerable: true,
        writable: true,
        configurable: true,
      });
    } else copied[key] = value;
  }
  return copied;
}
