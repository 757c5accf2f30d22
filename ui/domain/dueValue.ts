// The form of a stored due value; its meaning and recurrence arithmetic live in ui/dates.
import type { JsonValue } from "../core/change";
import { isValidTime } from "../dates/time";

const DATE_KEY_FORM = /^\d{4}-\d{2}-\d{2}$/;

function isPlainObject(value: unknown): value is { [key: string]: JsonValue } {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * What makes a value unfit for a task's due field, in words, or null when the reader
 * accepts it. The date is checked for form only; an end time needs a start time before
 * it. Other keys are allowed and kept.
 */
export function dueValueProblem(value: unknown): string | null {
  if (value === null) return null;
  if (!isPlainObject(value)) return "Invalid due value";
  const { date, time, endTime, recurrence } = value;
  if (typeof date !== "string" || !DATE_KEY_FORM.test(date)) {
    return `Invalid due date: ${String(date)}`;
  }
  if (!Object.hasOwn(value, "time")) return "A due value needs a time, or null for none";
  if (time !== null && !isValidTime(time)) return `Invalid time "${String(time)}"`;
  if (!Object.hasOwn(value, "recurrence") || (recurrence !== null && !isPlainObject(recurrence))) {
    return "A due value needs a recurrence rule, or null for none";
  }
  if (endTime === undefined || endTime === null) return null;
  if (!isValidTime(endTime)) return `Invalid time "${String(endTime)}"`;
  if (!isValidTime(time)) return "End time needs a start time";
  return endTime > time ? null : "End time must be after the start time";
}

export function isValidDueValue(value: unknown): boolean {
  return dueValueProblem(value) === null;
}
