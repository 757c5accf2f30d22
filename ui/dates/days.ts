// Date keys and day numbers. Day numbers count whole days from 1970-01-01 as a proleptic
// Gregorian calendar in plain integer arithmetic, so no time zone or DST shift can move a date.

import type { DateKey } from "./types";

/** Monday to Friday. */
export const WORKWEEK: readonly number[] = [1, 2, 3, 4, 5];

export interface CalendarDate {
  year: number;
  /** 1 to 12. */
  month: number;
  day: number;
}

function isDigitAt(text: string, index: number): boolean {
  const code = text.charCodeAt(index);
  return code >= 48 && code <= 57;
}

function pad(value: number, width: number): string {
  return String(value).padStart(width, "0");
}

export function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

export function dateKeyOf(year: number, month: number, day: number): DateKey {
  return `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`;
}

/** Splits a key of the form "YYYY-MM-DD"; the day isn't checked against the month. */
export function splitDateKey(key: DateKey): CalendarDate {
  const wellFormed =
    key.length === 10 &&
    key[4] === "-" &&
    key[7] === "-" &&
    [0, 1, 2, 3, 5, 6, 8, 9].every((index) => isDigitAt(key, index));
  if (!wellFormed) throw new Error(`Invalid date key "${key}"`);
  return {
    year: Number(key.slice(0, 4)),
    month: Number(key.slice(5, 7)),
    day: Number(key.slice(8, 10)),
  };
}

/** True when the date exists in the calendar (2025-02-29 does not). */
export function isRealDate({ year, month, day }: CalendarDate): boolean {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

/** Day number of a date; a day past the month's end runs over into the next month. */
export function dayNumberOf({ year, month, day }: CalendarDate): number {
  // Years start in March so that the leap day comes last.
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const monthFromMarch = (month + 9) % 12;
  const dayOfYear = Math.floor((153 * monthFromMarch + 2) / 5) + day - 1;
  const dayOfEra =
    yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

export function calendarDateOfDay(dayNumber: number): CalendarDate {
  const shifted = dayNumber + 719_468;
  const era = Math.floor(shifted / 146_097);
  const dayOfEra = shifted - era * 146_097;
  const yearOfEra = Math.floor(
    (dayOfEra -
      Math.floor(dayOfEra / 1460) +
      Math.floor(dayOfEra / 36_524) -
      Math.floor(dayOfEra / 146_096)) /
      365,
  );
  const dayOfYear =
    dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const monthFromMarch = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * monthFromMarch + 2) / 5) + 1;
  const month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return { year, month, day };
}

/** The date key of the moment's local calendar day. */
export function localDateKey(moment: Date): DateKey {
  return dateKeyOf(moment.getFullYear(), moment.getMonth() + 1, moment.getDate());
}

/** Milliseconds to the start of the next local day; days of 23 or 25 hours included. */
export function msToNextMidnight(moment: Date): number {
  const nextDay = new Date(moment.getFullYear(), moment.getMonth(), moment.getDate() + 1);
  return nextDay.getTime() - moment.getTime();
}

/** Day number of the local calendar day of a moment. */
export function localDayNumber(moment: Date): number {
  return dayNumberOf({
    year: moment.getFullYear(),
    month: moment.getMonth() + 1,
    day: moment.getDate(),
  });
}

export function dayNumber(key: DateKey): number {
  return dayNumberOf(splitDateKey(key));
}

export function dateKeyOfDay(day: number): DateKey {
  const date = calendarDateOfDay(day);
  return dateKeyOf(date.year, date.month, date.day);
}

export function weekdayOfDay(day: number): number {
  return (((day + 4) % 7) + 7) % 7;
}

/** The first day strictly after `day` whose weekday is in the set (the next day if none is). */
export function firstWeekdayAfter(day: number, weekdays: readonly number[]): number {
  for (let next = day + 1; next <= day + 7; next++) {
    if (weekdays.includes(weekdayOfDay(next))) return next;
  }
  return day + 1;
}

export function addDays(key: DateKey, days: number): DateKey {
  return dateKeyOfDay(dayNumber(key) + days);
}

/** The day `months` months on from the given year and month, clamped to that month's end. */
export function monthDayClamped(
  year: number,
  month: number,
  months: number,
  day: number,
): CalendarDate {
  const index = year * 12 + (month - 1) + months;
  const targetYear = Math.floor(index / 12);
  const targetMonth = index - targetYear * 12 + 1;
  return {
    year: targetYear,
    month: targetMonth,
    day: Math.min(day, daysInMonth(targetYear, targetMonth)),
  };
}

export function addMonthsClamped(key: DateKey, months: number): DateKey {
  const { year, month, day } = splitDateKey(key);
  const target = monthDayClamped(year, month, months, day);
  return dateKeyOf(target.year, target.month, target.day);
}

/** The Monday on or before the date. */
export function weekStart(key: DateKey): DateKey {
  const day = dayNumber(key);
  return dateKeyOfDay(day - ((weekdayOfDay(day) + 6) % 7));
}

export function weekDays(key: DateKey): DateKey[] {
  const monday = dayNumber(weekStart(key));
  return Array.from({ length: 7 }, (_, offset) => dateKeyOfDay(monday + offset));
}
