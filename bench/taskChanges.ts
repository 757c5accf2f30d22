// A log of task changes that reads like real use: seven fields a task, each
// change one field, stamps one millisecond apart from `node`.
import type { Change, JsonValue } from "../ui/core/change";

const FIELDS = ["title", "priority", "projectId", "due", "createdAt", "deleted", "completedAt"];

function valueOf(field: string, i: number): JsonValue {
  switch (field) {
    case "title":
      return `Task ${i} with a realistic title`;
    case "priority":
      return 1 + (i % 4);
    case "due":
      return { date: "2027-01-15", time: "09:30", recurrence: null };
    case "deleted":
      return false;
    case "createdAt":
      return "2026-12-31T10:00:00.000Z";
    default:
      return null;
  }
}

export function taskChanges(count: number, node: string): Change[] {
  return Array.from({ length: count }, (_, i) => {
    const field = FIELDS[i % FIELDS.length]!;
    return {
      entity: "task",
      id: `00000000-0000-4000-8000-${String(Math.floor(i / FIELDS.length)).padStart(12, "0")}`,
      field,
      value: valueOf(field, i),
      hlc: `${String(1767139200000 + i).padStart(13, "0")}-0000-${node}`,
    };
  });
}
