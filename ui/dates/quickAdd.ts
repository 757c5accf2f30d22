// Reads a typed task line: project tag, priority, date, time or range, recurrence. Pure and
// total: whatever isn't recognised stays in the title. Taken phrases are blanked out rather than
// cut, so every phrase keeps its place in the typed line for the live preview.

import {
  calendarDateOfDay,
  dateKeyOfDay,
  dayNumberOf,
  daysInMonth,
  firstWeekdayAfter,
  isRealDate,
  localDayNumber,
  monthDayClamped,
  WORKWEEK,
  type CalendarDate,
} from "./days";
import { monthOfName, weekdayOfName } from "./names";
import {
  MONTH_WORD,
  PHRASE_END,
  PHRASE_START,
  WEEKDAY_WORD,
  blankOut,
  findFirst,
  tidy,
  type Found,
} from "./scan";
import { minutesToTime } from "./time";
import type {
  DuePhraseResult,
  DueValue,
  PhraseSpan,
  Priority,
  QuickAddReading,
  QuickAddResult,
  RecurrencePhraseResult,
  RecurrenceRule,
  RecurrenceUnit,
  TaggableProject,
  TimeText,
} from "./types";

const PROJECT_TAG = new RegExp(`${PHRASE_START}#([^\\s#]+)`, "g");
const PRIORITY = new RegExp(`${PHRASE_START}p([1-4])${PHRASE_END}`, "gi");

const RECURRENCE = new RegExp(
  `${PHRASE_START}every(!?)\\s+(?:(weekday|day|week|month)|(\\d+)\\s+(day|week|month)s?|(${WEEKDAY_WORD})|(\\d+)(?:st|nd|rd|th))${PHRASE_END}`,
  "gi",
);

const ISO_DATE = new RegExp(`${PHRASE_START}(\\d{4})-(\\d{2})-(\\d{2})${PHRASE_END}`, "g");
const MONTH_AND_DAY = new RegExp(
  `${PHRASE_START}(${MONTH_WORD})\\s+(\\d{1,2})(?:st|nd|rd|th)?${PHRASE_END}`,
  "gi",
);
const DAY_OF_MONTH = new RegExp(
  `${PHRASE_START}on\\s+the\\s+(\\d{1,2})(?:st|nd|rd|th)${PHRASE_END}`,
  "gi",
);
// "next" and "this" before a weekday name mean the weekday alone.
const RELATIVE_DAY = new RegExp(
  `${PHRASE_START}(?:(today)|(tomorrow)|(next\\s+week)|(?:(?:next|this)\\s+)?(${WEEKDAY_WORD})|in\\s+(\\d+)\\s+(day|week|month)s?)${PHRASE_END}`,
  "gi",
);
/** Day numbers beyond this would need a five-digit year in a date key. */
const LAST_DAY = dayNumberOf({ year: 9999, month: 12, day: 31 });

const CLOCK = "(\\d{1,2})(?::(\\d{2}))?(?:\\s?(am|pm))?";
const TIME_RANGE = new RegExp(
  `${PHRASE_START}(?:at\\s+)?${CLOCK}\\s*[-\u2013]\\s*${CLOCK}${PHRASE_END}`,
  "gi",
);
const SINGLE_TIME = new RegExp(
  `${PHRASE_START}(?:at\\s+)?(?:(\\d{1,2})(?::(\\d{2}))?\\s?(am|pm)|(\\d{1,2}):(\\d{2})|(noon))${PHRASE_END}`,
  "gi",
);

const MONDAY = 1;
const NOON = 12 * 60;

export function parseQuickAdd(
  text: string,
  now: Date,
  projects: readonly TaggableProject[],
): QuickAddResult {
  return readQuickAdd(text, now, projects).result;
}

/** `parseQuickAdd` with the place of every phrase it took, for highlighting what was read. */
export function readQuickAdd(
  text: string,
  now: Date,
  projects: readonly TaggableProject[],
): QuickAddReading {
  let rest = text;
  const spans: PhraseSpan[] = [];

  const tag = findProjectTag(rest, projects);
  if (tag) {
    rest = blankOut(rest, tag);
    spans.push({ kind: "project", start: tag.start, end: tag.end });
  }

  const priority = findFirst(rest, PRIORITY, (match) => Number(match[1]) as Priority);
  if (priority) {
    rest = blankOut(rest, priority);
    spans.push({ kind: "priority", start: priority.start, end: priority.end });
  }

  const reading = readDue(rest, now, spans);
  spans.sort((a, b) => a.start - b.start);
  return {
    result: {
      title: tidy(reading.rest),
      due: reading.due,
      priority: priority?.value ?? 4,
      projectId: tag?.value ?? null,
    },
    spans,
  };
}

function findProjectTag(text: string, projects: readonly TaggableProject[]): Found<string> | null {
  if (!text.includes("#") || projects.length === 0) return null;
  const idByName = new Map<string, string>();
  for (const project of projects) {
    const name = project.name.toLowerCase();
    if (!idByName.has(name)) idByName.set(name, project.id);
  }
  return findFirst(text, PROJECT_TAG, (match) => idByName.get(match[1].toLowerCase()) ?? null);
}

export function parseDuePhrase(text: string, now: Date): DuePhraseResult {
  const { due, rest } = readDue(text, now, []);
  return { due, rest: tidy(rest) };
}

/** Reads the due phrases, adding their places to `spans`; `rest` is left untidied. */
function readDue(text: string, now: Date, spans: PhraseSpan[]): DuePhraseResult {
  let rest = text;
  const today = localDayNumber(now);

  const repeat = findFirst(rest, RECURRENCE, readRecurrence);
  if (repeat) {
    rest = blankOut(rest, repeat);
    spans.push({ kind: "recurrence", start: repeat.start, end: repeat.end });
  }

  const date = findDate(rest, today);
  if (date) {
    rest = blankOut(rest, date);
    spans.push({ kind: "date", start: date.start, end: date.end });
  }

  let clock: Found<ClockSpan> | null = findFirst(rest, TIME_RANGE, readRange);
  clock ??= findFirst(rest, SINGLE_TIME, readSingleTime);
  if (clock) {
    rest = blankOut(rest, clock);
    spans.push({ kind: "time", start: clock.start, end: clock.end });
  }

  let recurrence = repeat?.value ?? null;
  let day = date?.value ?? null;
  if (day === null && recurrence) day = anchorDay(recurrence, today);
  if (day === null && clock) day = today;
  if (day === null) return { due: null, rest };

  // A monthly rule keeps the day it was started on, so 31 January later lands on month ends.
  if (recurrence?.unit === "month" && recurrence.dayOfMonth === undefined) {
    recurrence = { ...recurrence, dayOfMonth: calendarDateOfDay(day).day };
  }
  const dateKey = dateKeyOfDay(day);
  const time = clock?.value.time ?? null;
  const endTime = clock?.value.endTime;
  const due: DueValue =
    endTime === undefined
      ? { date: dateKey, time, recurrence }
      : { date: dateKey, time, endTime, recurrence };
  return { due, rest };
}

export function parseRecurrencePhrase(text: string): RecurrencePhraseResult | null {
  const found = findFirst(text, RECURRENCE, readRecurrence);
  return found && { recurrence: found.value, rest: tidy(blankOut(text, found)) };
}

function readRecurrence(match: RegExpExecArray): RecurrenceRule | null {
  const [, bang, word, count, countedUnit, weekdayName, dayOfMonthText] = match;
  const fromCompletion = bang === "!";
  if (word !== undefined) {
    const unit = word.toLowerCase() as RecurrenceUnit;
    return unit === "weekday"
      ? { unit, interval: 1, weekdays: [...WORKWEEK], fromCompletion }
      : { unit, interval: 1, fromCompletion };
  }
  if (count !== undefined) {
    const interval = Number(count);
    // Beyond safe integers the interval would not survive being stored.
    if (interval < 1 || !Number.isSafeInteger(interval)) return null;
    return { unit: countedUnit.toLowerCase() as RecurrenceUnit, interval, fromCompletion };
  }
  if (weekdayName !== undefined) {
    return { unit: "week", interval: 1, weekdays: [weekdayOfName(weekdayName)], fromCompletion };
  }
  const dayOfMonth = Number(dayOfMonthText);
  if (dayOfMonth < 1 || dayOfMonth > 31) return null;
  return { unit: "month", interval: 1, dayOfMonth, fromCompletion };
}

/** The first date kind that yields a date decides; the others aren't searched. */
function findDate(text: string, today: number): Found<number> | null {
  return (
    findFirst(text, ISO_DATE, readIsoDate) ??
    findFirst(text, MONTH_AND_DAY, (match) => readMonthAndDay(match, today)) ??
    findFirst(text, DAY_OF_MONTH, (match) => readDayOfMonth(match, today)) ??
    findFirst(text, RELATIVE_DAY, (match) => readRelativeDay(match, today))
  );
}

function readIsoDate(match: RegExpExecArray): number | null {
  const date = { year: Number(match[1]), month: Number(match[2]), day: Number(match[3]) };
  return isRealDate(date) ? dayNumberOf(date) : null;
}

function readMonthAndDay(match: RegExpExecArray, today: number): number | null {
  const month = monthOfName(match[1]);
  const day = Number(match[2]);
  const thisYear = calendarDateOfDay(today).year;
  // A day past the month's end counts as the day it runs over to: 30 February is 2 March.
  const passed = dayNumberOf({ year: thisYear, month, day }) < today;
  const date: CalendarDate = { year: passed ? thisYear + 1 : thisYear, month, day };
  return isRealDate(date) ? dayNumberOf(date) : null;
}

/** The first day from today on that has this day of the month. */
function readDayOfMonth(match: RegExpExecArray, today: number): number | null {
  const day = Number(match[1]);
  if (day < 1 || day > 31) return null;
  const { year, month } = calendarDateOfDay(today);
  // Every day of the month up to the 31st comes round within three months.
  for (let months = 0; months < 3; months++) {
    const target = monthDayClamped(year, month, months, 1);
    if (day > daysInMonth(target.year, target.month)) continue;
    const candidate = dayNumberOf({ ...target, day });
    if (candidate >= today) return candidate;
  }
  return null;
}

function readRelativeDay(match: RegExpExecArray, today: number): number | null {
  const [, todayWord, tomorrowWord, nextWeek, weekdayName, count, unit] = match;
  if (todayWord !== undefined) return today;
  if (tomorrowWord !== undefined) return today + 1;
  if (count !== undefined) return daysLater(today, Number(count), unit.toLowerCase());
  return firstWeekdayAfter(today, [nextWeek !== undefined ? MONDAY : weekdayOfName(weekdayName)]);
}

/** "in N days", "in N weeks", "in N months"; a month on keeps the day, clamped to its end. */
function daysLater(today: number, count: number, unit: string): number | null {
  if (count < 1 || !Number.isSafeInteger(count) || count > LAST_DAY) return null;
  let day: number;
  if (unit === "month") {
    const { year, month, day: dayOfMonth } = calendarDateOfDay(today);
    day = dayNumberOf(monthDayClamped(year, month, count, dayOfMonth));
  } else {
    day = today + count * (unit === "week" ? 7 : 1);
  }
  return day <= LAST_DAY ? day : null;
}

/** The first day of a recurrence typed without a date. */
function anchorDay(rule: RecurrenceRule, today: number): number {
  if (rule.unit === "weekday") return firstWeekdayAfter(today - 1, rule.weekdays ?? WORKWEEK);
  if (rule.unit === "week" && rule.weekdays) return firstWeekdayAfter(today, rule.weekdays);
  if (rule.unit === "month" && rule.dayOfMonth !== undefined) {
    const { year, month } = calendarDateOfDay(today);
    const thisMonth = dayNumberOf(monthDayClamped(year, month, 0, rule.dayOfMonth));
    return thisMonth >= today
      ? thisMonth
      : dayNumberOf(monthDayClamped(year, month, 1, rule.dayOfMonth));
  }
  return today;
}

interface ClockSpan {
  time: TimeText;
  endTime?: TimeText;
}

/** Minutes of the day of a clock reading, or null when the reading is out of range. */
function clockMinutes(hourText: string, minuteText?: string, meridiem?: string): number | null {
  const hour = Number(hourText);
  const minutes = minuteText === undefined ? 0 : Number(minuteText);
  if (minutes > 59) return null;
  if (meridiem === undefined) return hour <= 23 ? hour * 60 + minutes : null;
  if (hour < 1 || hour > 12) return null;
  const isPm = meridiem.toLowerCase() === "pm";
  return ((hour % 12) + (isPm ? 12 : 0)) * 60 + minutes;
}

function readRange(match: RegExpExecArray): ClockSpan | null {
  const [, startHour, startMinutes, startMeridiem, endHour, endMinutes, endMeridiem] = match;
  const startIsClock =
    startMinutes !== undefined || startMeridiem !== undefined || endMeridiem !== undefined;
  const endIsClock = endMinutes !== undefined || endMeridiem !== undefined;
  if (!startIsClock || !endIsClock) return null;
  const start = clockMinutes(startHour, startMinutes, startMeridiem ?? endMeridiem);
  const end = clockMinutes(endHour, endMinutes, endMeridiem);
  if (start === null || end === null) return null;
  if (end > start) return { time: minutesToTime(start), endTime: minutesToTime(end) };
  // Ending at midnight: keep the start, as the day has no 24:00.
  if (end === 0 && start > 0) return { time: minutesToTime(start) };
  return null;
}

function readSingleTime(match: RegExpExecArray): ClockSpan | null {
  const [, hour12, minutes12, meridiem, hour24, minutes24, noon] = match;
  if (noon !== undefined) return { time: minutesToTime(NOON) };
  const minutes =
    meridiem !== undefined
      ? clockMinutes(hour12, minutes12, meridiem)
      : clockMinutes(hour24, minutes24);
  return minutes === null ? null : { time: minutesToTime(minutes) };
}
