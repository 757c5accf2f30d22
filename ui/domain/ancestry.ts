// Walks up parent links that concurrent edits may have tangled: a walk stops at
// the top, at a record it cannot follow, or at the first record it meets twice.

export interface Ancestry {
  /** The walk met a record twice. */
  looped: boolean;
  /** The flags of every record the walk met, the start included, or-ed together. */
  flags: number;
}

const CLEAN: Ancestry = { looped: false, flags: 0 };

/**
 * Resolves the walk from any record, remembering each record's answer so that
 * resolving many records costs one step per record.
 * `parentOf` gives the next record of the walk or null where it stops.
 */
export function ancestryResolver(
  parentOf: (id: string) => string | null,
  flagsOf: (id: string) => number,
): (id: string) => Ancestry {
  const memo = new Map<string, Ancestry>();
  return (start) => {
    const known = memo.get(start);
    if (known) return known;
    const path: string[] = [];
    const position = new Map<string, number>();
    let above = CLEAN;
    for (let id: string | null = start; id !== null; id = parentOf(id)) {
      const resolved = memo.get(id);
      if (resolved) {
        above = resolved;
        break;
      }
      const seenAt = position.get(id);
      if (seenAt !== undefined) {
        // Every member of a loop meets every other one.
        let flags = 0;
        for (let i = seenAt; i < path.length; i++) flags |= flagsOf(path[i]);
        above = { looped: true, flags };
        for (let i = seenAt; i < path.length; i++) memo.set(path[i], above);
        path.length = seenAt;
        break;
      }
      position.set(id, path.length);
      path.push(id);
    }
    for (let i = path.length - 1; i >= 0; i--) {
      above = { looped: above.looped, flags: above.flags | flagsOf(path[i]) };
      memo.set(path[i], above);
    }
    return memo.get(start) ?? CLEAN;
  };
}
