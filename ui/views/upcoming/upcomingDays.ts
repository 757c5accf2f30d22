// The days that Upcoming shows and the jumps between them. Pure: the view
// passes today and the anchor the user jumped to.
import { addDays, dayNumber, parseQuickAdd, weekDays, weekStart } from "../../dates";
import type { DateKey, DueValue } from "../../dates/types";
import type { Task } from "../../domain/entities";

/** Days shown past today, at the least: four weeks in all. */
const MIN_DAYS_AHEAD = 27;

const later = (a: DateKey, b: DateKey) => (a > b ? a : b);

/** The day the view is anchored on: never before today. */
export function effectiveAnchor(anchor: DateKey | null, today: DateKey): DateKey {
  return anchor === null ? today : later(anchor, today);
}

/** Today to the later of today + 27 and the Sunday of the anchor's week. */
export function dayRange(anchor: DateKey, today: DateKey): DateKey[] {
  const last = later(addDays(today, MIN_DAYS_AHEAD), addDays(weekStart(anchor), 6));
  const count = dayNumber(last) - dayNumber(today) + 1;
  return Array.from({ length: count }, (_, offset) => addDays(today, offset));
}

/** Only from a later week than today's. */
export function canGoPreviousWeek(anchor: DateKey, today: DateKey): boolean {
  return weekStart(anchor) > weekStart(today);
}

export const previousWeek = (anchor: DateKey, today: DateKey): DateKey =>
  later(addDays(anchor, -7), today);

export const nextWeek = (anchor: DateKey): DateKey => addDays(anchor, 7);

export const stripDays = (anchor: DateKey): DateKey[] => weekDays(anchor);

export interface DaySection {
  date: DateKey;
  tasks: Task[];
}

const NO_TASKS: Task[] = [];

/** Each day with its tasks, as listed by day; a day's list stays the same object while the tasks do. */
export function daySections(
  days: readonly DateKey[],
  byDay: ReadonlyMap<DateKey, Task[]>,
): DaySection[] {
  return days.map((date) => ({ date, tasks: byDay.get(date) ?? NO_TASKS }));
}

/** The due value a day's add field gives: the typed due phrase, but always on that day. */
export function dayAddDue(text: string, day: DateKey, now: Date): DueValue {
  const { due } = parseQuickAdd(text, now, []);
  return due === null ? { date: day, time: null, recurrence: null } : { ...due, date: day };
}

export interface MonthChoice {
  key: string;
  date: DateKey;
  year: number;
  month: number;
}

/** Twelve months from today's; the first jumps to today, the rest to their 1st. */
export function monthChoices(today: DateKey): MonthChoice[] {
  const [year, month] = today.split("-").map(Number);
  return Array.from({ length: 12 }, (_, offset) => {
    const index = month - 1 + offset;
    const y = year + Math.floor(index / 12);
    const m = (index % 12) + 1;
    const key = `${y}-${String(m).padStart(2, "0")}`;
    return { key, date: offset === 0 ? today : `${key}-01`, year: y, month: m - 1 };
  });
}
