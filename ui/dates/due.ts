// The due value: recurrence arithmetic, the edits the pickers make, and its one-line text form.

import { trimText } from "../core/text";
import {
  calendarDateOfDay,
  dateKeyOfDay,
  dayNumber,
  dayNumberOf,
  firstWeekdayAfter,
  monthDayClamped,
  splitDateKey,
  WORKWEEK,
} from "./days";
import { WEEKDAY_NAMES } from "./names";
import { parseDuePhrase } from "./quickAdd";
import { MINUTES_PER_DAY, isValidTime, minutesToTime, timeToMinutes } from "./time";
import type {
  DateKey,
  DueTextResult,
  DueValue,
  QuickAddResult,
  RecurrenceRule,
  TimeText,
} from "./types";

const MAX_INTERVAL = 10_000;

function isIntegerIn(value: unknown, low: number, high: number): boolean {
  return Number.isInteger(value) && (value as number) >= low && (value as number) <= high;
}

/** True when completing a task with this rule moves its date on rather than completing it. */
export function isValidRecurrence(rule: RecurrenceRule): boolean {
  if (!isIntegerIn(rule.interval, 1, MAX_INTERVAL)) return false;
  if (rule.dayOfMonth !== undefined && !isIntegerIn(rule.dayOfMonth, 1, 31)) return false;
  if ((rule.unit === "weekday" || rule.unit === "week") && rule.weekdays !== undefined) {
    const { weekdays } = rule as { weekdays: unknown };
    return (
      Array.isArray(weekdays) &&
      weekdays.length > 0 &&
      weekdays.every((weekday) => isIntegerIn(weekday, 0, 6))
    );
  }
  return true;
}

function copyRule(rule: RecurrenceRule): RecurrenceRule {
  return Array.isArray(rule.weekdays) ? { ...rule, weekdays: [...rule.weekdays] } : { ...rule };
}

/** Every monthly rule the app writes carries its day of the month. */
function settleDayOfMonth(rule: RecurrenceRule, date: DateKey, replace: boolean): RecurrenceRule {
  const copy = copyRule(rule);
  if (copy.unit === "month" && (replace || copy.dayOfMonth === undefined)) {
    copy.dayOfMonth = splitDateKey(date).day;
  }
  return copy;
}

/** The end time, when there is one; stored values may carry it as null. */
function endOf(due: DueValue): TimeText | undefined {
  return due.time !== null && typeof due.endTime === "string" ? due.endTime : undefined;
}

/** A fresh due value; the end is left out rather than written as null. */
function makeDue(
  date: DateKey,
  time: TimeText | null,
  endTime: TimeText | undefined,
  recurrence: RecurrenceRule | null,
): DueValue {
  const rule = recurrence && copyRule(recurrence);
  return time !== null && endTime !== undefined
    ? { date, time, endTime, recurrence: rule }
    : { date, time, recurrence: rule };
}

/** The weekdays a rule falls on, or null when it steps by days, weeks or months. */
function weekdaySet(rule: RecurrenceRule): readonly number[] | null {
  if (rule.unit === "weekday") return rule.weekdays ?? WORKWEEK;
  if (rule.unit === "week" && rule.weekdays && rule.weekdays.length > 0) return rule.weekdays;
  return null;
}

function stepDays(rule: RecurrenceRule): number {
  return rule.interval * (rule.unit === "week" ? 7 : 1);
}

/** The first occurrence strictly after day `after` on the schedule that starts on `start`. */
function nextOnSchedule(rule: RecurrenceRule, start: number, after: number): number {
  const weekdays = weekdaySet(rule);
  if (weekdays) return firstWeekdayAfter(after, weekdays);
  if (rule.unit === "month") {
    const first = calendarDateOfDay(start);
    const day = rule.dayOfMonth ?? first.day;
    const occurrence = (k: number) =>
      dayNumberOf(monthDayClamped(first.year, first.month, k * rule.interval, day));
    // Only the step landing in the month of `after` can fall on or before it.
    const target = calendarDateOfDay(after);
    const monthsAhead = (target.year - first.year) * 12 + (target.month - first.month);
    const k = Math.max(1, Math.ceil(monthsAhead / rule.interval));
    return occurrence(k) > after ? occurrence(k) : occurrence(k + 1);
  }
  const step = stepDays(rule);
  return start + (Math.floor((after - start) / step) + 1) * step;
}

function nextFromCompletion(rule: RecurrenceRule, completed: number): number {
  const weekdays = weekdaySet(rule);
  if (weekdays) return firstWeekdayAfter(completed, weekdays);
  if (rule.unit === "month") {
    const { year, month, day } = calendarDateOfDay(completed);
    return dayNumberOf(monthDayClamped(year, month, rule.interval, rule.dayOfMonth ?? day));
  }
  return completed + stepDays(rule);
}

/** The due value of the next occurrence when a recurring task is completed on `completed`. */
export function nextDue(due: DueValue, completed: DateKey): DueValue {
  const rule = due.recurrence;
  if (!rule || !isValidRecurrence(rule)) throw new Error("The due date does not repeat");
  const dueDay = dayNumber(due.date);
  const completedDay = dayNumber(completed);
  let next: number;
  if (rule.fromCompletion === true) {
    next = nextFromCompletion(rule, completedDay);
  } else {
    next = nextOnSchedule(rule, dueDay, dueDay);
    // Falling due on the day of completion is kept: yesterday's daily task becomes today's.
    if (next < completedDay) next = nextOnSchedule(rule, dueDay, completedDay);
  }
  return makeDue(dateKeyOfDay(next), due.time, endOf(due), rule);
}

export function setDueDate(due: DueValue | null, date: DateKey): DueValue {
  if (!due) return makeDue(date, null, undefined, null);
  const rule = due.recurrence && settleDayOfMonth(due.recurrence, date, true);
  return makeDue(date, due.time, endOf(due), rule);
}

function checkTime(time: TimeText): void {
  if (!isValidTime(time)) throw new Error(`Invalid time "${time}"`);
}

export function setDueTime(
  due: DueValue | null,
  time: TimeText | null,
  defaultDate: DateKey,
): DueValue | null {
  if (time !== null) checkTime(time);
  if (!due) return time === null ? null : makeDue(defaultDate, time, undefined, null);
  const oldEnd = endOf(due);
  if (time === null || due.time === null || oldEnd === undefined) {
    return makeDue(due.date, time, undefined, due.recurrence);
  }
  // The end moves with the start and is dropped once it would fall on the next day.
  const start = timeToMinutes(time);
  const end = start + timeToMinutes(oldEnd) - timeToMinutes(due.time);
  const endTime = end > start && end < MINUTES_PER_DAY ? minutesToTime(end) : undefined;
  return makeDue(due.date, time, endTime, due.recurrence);
}

export function setDueEndTime(due: DueValue | null, end: TimeText | null): DueValue | null {
  if (end === null) return due && makeDue(due.date, due.time, undefined, due.recurrence);
  checkTime(end);
  if (!due || due.time === null) throw new Error("End time needs a start time");
  if (timeToMinutes(end) <= timeToMinutes(due.time)) {
    throw new Error("End time must be after the start time");
  }
  return makeDue(due.date, due.time, end, due.recurrence);
}

export function setDueRecurrence(
  due: DueValue | null,
  rule: RecurrenceRule | null,
  defaultDate: DateKey,
): DueValue | null {
  if (rule === null) return due && makeDue(due.date, due.time, endOf(due), null);
  const date = due?.date ?? defaultDate;
  const recurrence = settleDayOfMonth(rule, date, false);
  return due
    ? makeDue(date, due.time, endOf(due), recurrence)
    : makeDue(date, null, undefined, recurrence);
}

export function applyDueOverride(result: QuickAddResult, due: DueValue | null): QuickAddResult {
  if (!due) return { ...result };
  return { ...result, due: makeDue(due.date, due.time, endOf(due), due.recurrence) };
}

export function dueDuration(due: DueValue | null): number | null {
  if (!due || due.time === null) return null;
  const end = endOf(due);
  return end === undefined ? null : timeToMinutes(end) - timeToMinutes(due.time);
}

export function ordinal(n: number): string {
  const lastTwo = ((n % 100) + 100) % 100;
  const last = lastTwo % 10;
  let suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    if (last === 1) suffix = "st";
    else if (last === 2) suffix = "nd";
    else if (last === 3) suffix = "rd";
  }
  return `${n}${suffix}`;
}

function recurrenceWords(rule: RecurrenceRule): string {
  if (rule.unit === "weekday") return "weekday";
  if (rule.interval === 1) {
    if (rule.unit === "week" && rule.weekdays?.length === 1) {
      return (WEEKDAY_NAMES[rule.weekdays[0]] ?? "week").toLowerCase();
    }
    if (rule.unit === "month" && rule.dayOfMonth !== undefined) return ordinal(rule.dayOfMonth);
    return rule.unit;
  }
  return `${rule.interval} ${rule.unit}s`;
}

/** The rule's phrase, as the quick-add parser reads it: ‘every 2 weeks’, ‘every! monday’. */
export function formatRecurrence(rule: RecurrenceRule): string {
  return `${rule.fromCompletion === true ? "every!" : "every"} ${recurrenceWords(rule)}`;
}

export function formatDueText(due: DueValue | null): string {
  if (!due) return "";
  const end = endOf(due);
  const clock = end !== undefined ? `${due.time}-${end}` : due.time;
  const parts = [due.date, clock ?? "", due.recurrence ? formatRecurrence(due.recurrence) : ""];
  return parts.filter((part) => part !== "").join(" ");
}

const NO_DUE_WORDS = new Set(["", "no date", "none"]);

/** Reads the editor's due text; anything left over makes the whole text an error. */
export function parseDueText(text: string, now: Date): DueTextResult {
  const trimmed = trimText(text);
  if (NO_DUE_WORDS.has(trimmed.toLowerCase())) return { due: null };
  const { due, rest } = parseDuePhrase(trimmed, now);
  if (due && rest === "") return { due };
  return { error: `Could not understand "${rest === "" ? trimmed : rest}"` };
}
