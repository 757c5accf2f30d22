// Time text ("HH:MM", 24-hour) and minutes of the day.

import type { TimeText } from "./types";

export const MINUTES_PER_DAY = 1440;

const TIME_TEXT = /^(?:[01]\d|2[0-3]):[0-5]\d$/;

export function isValidTime(value: unknown): value is TimeText {
  return typeof value === "string" && TIME_TEXT.test(value);
}

export function timeToMinutes(time: TimeText): number {
  if (!isValidTime(time)) throw new Error(`Invalid time "${time}"`);
  return Number(time.slice(0, 2)) * 60 + Number(time.slice(3, 5));
}

export function minutesToTime(minutes: number): TimeText {
  if (!Number.isInteger(minutes) || minutes < 0 || minutes >= MINUTES_PER_DAY) {
    throw new Error(`Invalid minutes ${minutes}`);
  }
  const hours = Math.floor(minutes / 60);
  return `${String(hours).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;
}
