// What the task editor derives from its fields on every change, and what it
// saves. Pure, so the rules read and test apart from the dialog.
import {
  formatDueText,
  isValidTime,
  parseDueText,
  setDueEndTime,
  setDueTime,
  timeToMinutes,
} from "../../dates";
import type { DateKey, DueValue } from "../../dates/types";
import type { Task } from "../../domain/entities";
import type { EditedTask } from "../../domain/editDifference";

export const DESCRIPTION_LIMIT = 5000;
/** The counter shows from nine tenths of the limit. */
export const COUNTER_FROM = Math.floor((DESCRIPTION_LIMIT * 9) / 10);

/** A due value set through the date picker or the time fields, with the text it was shown as. */
export interface StructuredDue {
  due: DueValue | null;
  text: string;
}

export type DueOutcome =
  | { kind: "unchanged" }
  | { kind: "set"; due: DueValue | null }
  | { kind: "error"; message: string };

export function structured(due: DueValue | null): StructuredDue {
  return { due, text: formatDueText(due) };
}

export function dueOutcome(
  dueText: string,
  initialDueText: string,
  last: StructuredDue | null,
  now: Date,
): DueOutcome {
  if (last && dueText === last.text) return { kind: "set", due: last.due };
  if (dueText === initialDueText) return { kind: "unchanged" };
  const parsed = parseDueText(dueText, now);
  return "error" in parsed
    ? { kind: "error", message: parsed.error }
    : { kind: "set", due: parsed.due };
}

export function effectiveDue(outcome: DueOutcome, task: Task): DueValue | null {
  if (outcome.kind === "unchanged") return task.due;
  return outcome.kind === "set" ? outcome.due : null;
}

/** What a new start time makes of the due value; null for a value that is not a time. */
export function withStartTime(due: DueValue | null, time: string, today: DateKey) {
  if (time === "") return setDueTime(due, null, today);
  return isValidTime(time) ? setDueTime(due, time, today) : undefined;
}

export type EndTimeChange =
  { kind: "set"; due: DueValue | null } | { kind: "pending"; time: string } | { kind: "ignored" };

export function withEndTime(due: DueValue | null, time: string): EndTimeChange {
  if (time === "") return { kind: "set", due: setDueEndTime(due, null) };
  if (!isValidTime(time) || !due || due.time === null) return { kind: "ignored" };
  if (timeToMinutes(time) <= timeToMinutes(due.time)) return { kind: "pending", time };
  return { kind: "set", due: setDueEndTime(due, time) };
}

/** What the dialog opened with: a field still equal to it was not touched. */
export interface OpenedWith {
  title: string;
  priority: number;
  projectId: string | null;
}

export interface DialogValues extends OpenedWith {
  /** Undefined when the description is left as stored (untouched, or no editor). */
  description: string | undefined;
  outcome: DueOutcome;
}

/**
 * The values to compare with the task's current record. Fields the user did
 * not touch take the record's value, so a change that arrived from another
 * device while the dialog was open is kept.
 */
export function editedValues(current: Task, opened: OpenedWith, values: DialogValues): EditedTask {
  return {
    title: values.title === opened.title ? current.title : values.title,
    priority: values.priority === opened.priority ? current.priority : values.priority,
    projectId: values.projectId === opened.projectId ? current.projectId : values.projectId,
    description: values.description,
    due: values.outcome.kind === "set" ? values.outcome.due : current.due,
  };
}
