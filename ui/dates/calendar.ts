// Calendar helpers for the views: month grid, quick dates, repeat choices and the short labels
// in which due values are shown. Day arithmetic and time text live beside it and are offered
// here too, so the views need one import.

import {
  dateKeyOf,
  dateKeyOfDay,
  dayNumber,
  dayNumberOf,
  splitDateKey,
  weekdayOfDay,
} from "./days";
import { MONTH_NAMES, WEEKDAY_NAMES } from "./names";
import { parseRecurrencePhrase } from "./quickAdd";
import type {
  DateKey,
  DueBucket,
  DueValue,
  MonthGridCell,
  QuickDate,
  RecurrenceRule,
  RepeatChoice,
  RepeatChoiceId,
} from "./types";

export {
  addDays,
  addMonthsClamped,
  dateKeyOfDay,
  dayNumber,
  localDateKey,
  msToNextMidnight,
  weekDays,
  weekStart,
  weekdayOfDay,
} from "./days";
export { isValidTime, minutesToTime, timeToMinutes } from "./time";

/** 6 rows of 7 days from the Monday on or before the 1st; `month` is 0 to 11. */
export function monthGrid(year: number, month: number): MonthGridCell[][] {
  const first = dayNumberOf({ year, month: month + 1, day: 1 });
  const gridStart = first - ((weekdayOfDay(first) + 6) % 7);
  const monthPrefix = dateKeyOf(year, month + 1, 1).slice(0, 8);
  return Array.from({ length: 6 }, (_, row) =>
    Array.from({ length: 7 }, (_, column) => {
      const date = dateKeyOfDay(gridStart + row * 7 + column);
      return { date, inMonth: date.startsWith(monthPrefix) };
    }),
  );
}

export function quickDates(today: DateKey): QuickDate[] {
  const day = dayNumber(today);
  const weekday = weekdayOfDay(day);
  const toNextMonday = weekday === 1 ? 7 : (8 - weekday) % 7;
  return [
    { id: "today", date: today },
    { id: "tomorrow", date: dateKeyOfDay(day + 1) },
    { id: "next-week", date: dateKeyOfDay(day + toNextMonday) },
  ];
}

const REPEAT_PRESETS: readonly { id: RepeatChoiceId; label: string; phrase: string | null }[] = [
  { id: "none", label: "None", phrase: null },
  { id: "day", label: "Every day", phrase: "every day" },
  { id: "weekday", label: "Every weekday", phrase: "every weekday" },
  { id: "week", label: "Every week", phrase: "every week" },
  { id: "month", label: "Every month", phrase: "every month" },
];

export function repeatChoices(): RepeatChoice[] {
  return REPEAT_PRESETS.map(({ id, label, phrase }) => ({
    id,
    label,
    recurrence: phrase === null ? null : (parseRecurrencePhrase(phrase)?.recurrence ?? null),
  }));
}

function sameWeekdays(a: readonly number[] | undefined, b: readonly number[] | undefined) {
  const left = Array.isArray(a) ? a : [];
  const right = Array.isArray(b) ? b : [];
  return left.length === right.length && left.every((weekday, index) => weekday === right[index]);
}

let presetChoices: readonly RepeatChoice[] | undefined;

/** The id of the repeat choice that the rule matches, "none" for no rule, else "custom". */
export function repeatChoiceOf(rule: RecurrenceRule | null): RepeatChoiceId | "custom" {
  if (rule === null) return "none";
  presetChoices ??= repeatChoices();
  const match = presetChoices.find(
    ({ id, recurrence }) =>
      recurrence !== null &&
      recurrence.unit === rule.unit &&
      recurrence.interval === rule.interval &&
      recurrence.fromCompletion === rule.fromCompletion &&
      sameWeekdays(recurrence.weekdays, rule.weekdays) &&
      (id === "month" || recurrence.dayOfMonth === rule.dayOfMonth),
  );
  return match?.id ?? "custom";
}

function shortName(name: string): string {
  return name.slice(0, 3);
}

/** ‘15 Jan’, ‘Wed, 15 Jan’, ‘15 Jan 2026’ or ‘Wed, 15 Jan 2026’. */
export function shortDateLabel(date: DateKey, withWeekday = false, withYear = false): string {
  const { year, month, day } = splitDateKey(date);
  let label = `${day} ${shortName(MONTH_NAMES[month - 1])}`;
  if (withYear) label += ` ${String(year).padStart(4, "0")}`;
  if (withWeekday) label = `${shortName(WEEKDAY_NAMES[weekdayOfDay(dayNumber(date))])}, ${label}`;
  return label;
}

/** ‘Wednesday 15 January 2025’. */
export function longDateLabel(date: DateKey): string {
  const { year, month, day } = splitDateKey(date);
  const weekday = WEEKDAY_NAMES[weekdayOfDay(dayNumber(date))];
  return `${weekday} ${day} ${MONTH_NAMES[month - 1]} ${String(year).padStart(4, "0")}`;
}

/** ‘January 2025’; `month` is 0 to 11. */
export function monthTitle(year: number, month: number): string {
  return `${MONTH_NAMES[month]} ${year}`;
}

/** The due value in words, such as ‘Today 09:30 · Every weekday’; always English. */
export function dueLabel(due: DueValue | null, today: DateKey): string {
  if (!due) return "No date";
  const offset = dayNumber(due.date) - dayNumber(today);
  let label: string;
  if (offset === 0) label = "Today";
  else if (offset === 1) label = "Tomorrow";
  else if (due.date.slice(0, 4) === today.slice(0, 4)) label = shortDateLabel(due.date, true);
  else label = shortDateLabel(due.date, false, true);

  if (due.time !== null) {
    label += typeof due.endTime === "string" ? ` ${due.time}-${due.endTime}` : ` ${due.time}`;
  }
  if (due.recurrence) {
    const choice = repeatChoiceOf(due.recurrence);
    const choiceLabel = REPEAT_PRESETS.find(({ id }) => id === choice)?.label;
    label += ` · ${choiceLabel ?? "Custom repeat"}`;
  }
  return label;
}

/** ‘0m’, ‘45m’, ‘1h’, ‘1h 30m’. */
export function durationLabel(minutes: number): string {
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  const parts: string[] = [];
  if (hours > 0) parts.push(`${hours}h`);
  if (rest > 0 || hours === 0) parts.push(`${rest}m`);
  return parts.join(" ");
}

export function dueBucket(date: DateKey, today: DateKey): DueBucket {
  const offset = dayNumber(date) - dayNumber(today);
  if (offset < 0) return "overdue";
  if (offset === 0) return "today";
  if (offset === 1) return "tomorrow";
  return offset <= 6 ? "week" : "later";
}
