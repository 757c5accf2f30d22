// A change log kept in memory with the stored log's rules (known stamps are
// skipped, a batch with a missing stamp stores nothing, every append counts),
// for simulations and benchmarks that need many devices or many changes.
import type { Change, JsonValue } from "../../core/change";
import type { ChangeLog, LogPosition } from "../../core/changeLog";
import type { StateLog } from "../stateCache";

export type MemoryChangeLog = StateLog & Pick<ChangeLog, "all">;

export function memoryChangeLog(): MemoryChangeLog {
  const rows: Change[] = [];
  const stamps = new Set<string>();
  let version = 0;
  let snapshot: string[] = [];
  // Rows are never deleted or changed here: nothing is rewritten.
  const positionAt = (row: number): LogPosition | null => {
    const last = rows[row - 1];
    return last === undefined ? null : { row, stamp: last.hlc, rewrites: 0 };
  };
  return {
    async append(changes) {
      try {
        await Promise.resolve();
        if (changes.some((change) => typeof change.hlc !== "string" || change.hlc === "")) {
          throw new Error("Change is missing an hlc");
        }
        for (const { entity, id, field, value, hlc } of changes) {
          if (stamps.has(hlc)) continue;
          stamps.add(hlc);
          // Stored as JSON text, read back parsed.
          rows.push({
            entity,
            id,
            field,
            value: JSON.parse(JSON.stringify(value ?? null)) as JsonValue,
            hlc,
          });
        }
      } finally {
        version += 1;
      }
    },
    version: () => version,
    all: () => Promise.resolve(rows.map((row) => ({ ...row }))),
    async readAfter(from, onPage) {
      await Promise.resolve();
      const start = from?.row ?? 0;
      const read = rows.slice(start).map((row) => ({ ...row }));
      onPage(read);
      let greatest: string | null = null;
      for (const { hlc } of read) if (greatest === null || hlc > greatest) greatest = hlc;
      const position = rows.length > start ? positionAt(rows.length) : from;
      return { position, skipped: 0, greatest };
    },
    rewrites: async () => 0,
    holds: async (position) =>
      JSON.stringify(positionAt(position.row)) === JSON.stringify(position),
    snapshot: async () => [...snapshot],
    async saveSnapshot(parts) {
      await Promise.resolve();
      snapshot = [...parts];
    },
  };
}
