// Small device preferences in local storage: plain texts, sets of strings
// (JSON arrays) and maps of strings (JSON objects). Storage may be missing,
// full or refuse access; reads then give the default and writes are lost.

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

export function readText(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeText(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // A lost write only means the preference is not remembered.
  }
}

function readJson(key: string): unknown {
  const text = readText(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** Members that are strings; anything but an array reads as empty. */
export function readSet(key: string): Set<string> {
  const value = readJson(key);
  if (!Array.isArray(value)) return new Set();
  return new Set(value.filter((item): item is string => typeof item === "string"));
}

export function writeSet(key: string, values: Iterable<string>): void {
  writeText(key, JSON.stringify([...values]));
}

/** Entries with string values; anything but a plain object reads as empty. */
export function readMap(key: string): Map<string, string> {
  const value = readJson(key);
  const map = new Map<string, string>();
  if (typeof value !== "object" || value === null || Array.isArray(value)) return map;
  for (const [entry, text] of Object.entries(value)) {
    if (typeof text === "string") map.set(entry, text);
  }
  return map;
}

/** Reads the map afresh, sets or (for null) deletes one entry, writes it whole. */
export function writeMapEntry(key: string, entry: string, value: string | null): void {
  const map = readMap(key);
  if (value === null) map.delete(entry);
  else map.set(entry, value);
  writeText(key, JSON.stringify(Object.fromEntries(map)));
}

/** A set that stands for one flag: it holds `member` when the flag is on. */
export function readFlag(key: string, member: string): boolean {
  return readSet(key).has(member);
}

export function writeFlag(key: string, member: string, on: boolean): void {
  writeSet(key, on ? [member] : []);
}
