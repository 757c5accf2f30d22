// The texts of a task row's meta line and of its completion note.
import { localDateKey, shortDateLabel } from "../../dates";
import type { DateKey, DueValue } from "../../dates/types";
import type { State } from "../../domain/entities";
import { projectPath } from "../../domain/projectHierarchy";

// Due dates read in the system's language; built on first use, not at start-up.
let monthDay: Intl.DateTimeFormat | undefined;

/** The due date as month and day in the system's language, then time and a repeat mark. */
export function dueText(due: DueValue): string {
  const [year, month, day] = due.date.split("-").map(Number);
  monthDay ??= new Intl.DateTimeFormat(undefined, {
    month: "short",
    day: "numeric",
    timeZone: "UTC",
  });
  let text = monthDay.format(Date.UTC(year, month - 1, day));
  if (due.time !== null) text += ` ${due.endTime ? `${due.time}-${due.endTime}` : due.time}`;
  if (due.recurrence) text += " ↻";
  return text;
}

/** The last two names on the project's path, or null for a missing project. */
export function projectTagName(state: State, projectId: string): string | null {
  const path = projectPath(state, projectId);
  if (path.length === 0) return null;
  return path
    .slice(-2)
    .map((project) => project.name)
    .join(" / ");
}

/** "Completed" and the day ("15 Jan"), with the year when it is not this year; null when unreadable. */
export function completedLabel(completedAt: string | null, today: DateKey): string | null {
  if (completedAt === null) return null;
  const moment = new Date(completedAt);
  if (Number.isNaN(moment.getTime())) return null;
  const day = localDateKey(moment);
  return `Completed ${shortDateLabel(day, false, day.slice(0, 4) !== today.slice(0, 4))}`;
}

export function taskCountLabel(count: number): string {
  return `${count} ${count === 1 ? "task" : "tasks"}`;
}
