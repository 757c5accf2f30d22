// The texts of the Today header: the day's summary and the plan toggle.
import { durationLabel } from "../../dates";
import type { TodayGroups } from "../../domain/tasks";
import { taskCountLabel } from "../tasks/taskMeta";
import { taskSpan } from "./geometry";

export function groupsSize(groups: TodayGroups): number {
  return groups.overdue.length + groups.allDay.length + groups.timeBlocked.length;
}

/** "No tasks", "3 tasks", or "3 tasks · 1h 30m" with the time blocked by tasks with an end. */
export function daySummary(groups: TodayGroups): string {
  const count = groupsSize(groups);
  if (count === 0) return "No tasks";
  let minutes = 0;
  for (const task of groups.timeBlocked) {
    const span = task.due?.endTime === undefined ? null : taskSpan(task.due);
    if (span) minutes += span.end - span.start;
  }
  const label = taskCountLabel(count);
  return minutes > 0 ? `${label} · ${durationLabel(minutes)}` : label;
}
