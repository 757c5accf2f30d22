// A change log kept in memory with the stored log's rules (known stamps are
// skipped, a batch with a missing stamp stores nothing, every append counts),
// for simulations and benchmarks that need many devices or many changes.
import type { Change, JsonValue } from "../../core/change";
import type { StateLog } from "../stateCache";

export function memoryChangeLog(): StateLog {
  const rows: Change[] = [];
  const stamps = new Set<string>();
  let version = 0;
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
  };
}
