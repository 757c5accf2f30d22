// Day and month names for Upcoming, in the system's language.
import type { DateKey } from "../../dates/types";

const format = (options: Intl.DateTimeFormatOptions) =>
  new Intl.DateTimeFormat(undefined, { ...options, timeZone: "UTC" });

const shortMonth = format({ month: "short" });
const longWeekday = format({ weekday: "long" });
const shortWeekday = format({ weekday: "short" });
const monthYear = format({ month: "long", year: "numeric" });

function utc(date: DateKey): number {
  const [year, month, day] = date.split("-").map(Number);
  return Date.UTC(year, month - 1, day);
}

export const dayNumberText = (date: DateKey) => String(Number(date.slice(8, 10)));

/** "15 Jan": the day number, then the abbreviated month. */
export const headingDate = (date: DateKey) =>
  `${dayNumberText(date)} ${shortMonth.format(utc(date))}`;

export const weekdayName = (date: DateKey) => longWeekday.format(utc(date));

export const weekdayShort = (date: DateKey) => shortWeekday.format(utc(date));

/** "January 2025". */
export const monthYearOf = (date: DateKey) => monthYear.format(utc(date));

export const monthYearText = (year: number, month: number) =>
  monthYear.format(Date.UTC(year, month, 1));
