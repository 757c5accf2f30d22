// The form of a stored due value; its meaning and recurrence arithmetic live in ui/dates.
import type { JsonValue } from "../core/change";
import { isValidTime } from "../dates/time";

const DATE_KEY_FORM = /^\d{4}-\d{2}-\d{2}$/;

function isPlainObject(value: unknown): value is { [key: string]: JsonValue } {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * The date is checked for form only; an end time needs a start time before it.
 * Other keys are allowed and kept.
 */
export function isValidDueValue(value: unknown): boolean {
  if (value === null) return true;
  if (!isPlainObject(value)) return false;
  const { date, time, endTime, recurrence } = value;
  if (typeof date !== "string" || !DATE_KEY_FORM.test(date)) return false;
  if (!Object.hasOwn(value, "time") || (time !== null && !isValidTime(time))) return false;
  if (!Object.hasOwn(value, "recurrence") || (recurrence !== null && !isPlainObject(recurrence))) {
    return false;
  }
  if (endTime === undefined || endTime === null) return true;
  return isValidTime(time) && isValidTime(endTime) && endTime > time;
}
