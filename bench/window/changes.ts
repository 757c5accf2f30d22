// The changes every append figure writes, the same rows for the app, the bridge
// and the Python reference.
import type { Change } from "../../ui/core/change";

export function benchChanges(count: number, offset: number): Change[] {
  return Array.from({ length: count }, (_, i) => ({
    entity: "task",
    id: `00000000-0000-4000-8000-${String((offset + i) % 20000).padStart(12, "0")}`,
    field: i % 2 ? "title" : "priority",
    value: i % 2 ? `Task number ${offset + i}` : (i % 4) + 1,
    hlc: `${String(1767139200000 + offset + i).padStart(13, "0")}-0000-bench-node`,
  }));
}
