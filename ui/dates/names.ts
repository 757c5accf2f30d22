// English day and month names; labels stay in English whatever the system's language.

export const WEEKDAY_NAMES = [
  "Sunday",
  "Monday",
  "Tuesday",
  "Wednesday",
  "Thursday",
  "Friday",
  "Saturday",
] as const;

export const MONTH_NAMES = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
] as const;

/** Weekday number (0 Sunday) of a name, told by its first three letters. */
export function weekdayOfName(name: string): number {
  const prefix = name.slice(0, 3).toLowerCase();
  return WEEKDAY_NAMES.findIndex((full) => full.slice(0, 3).toLowerCase() === prefix);
}

/** Month number (1 January) of a name, told by its first three letters. */
export function monthOfName(name: string): number {
  const prefix = name.slice(0, 3).toLowerCase();
  return MONTH_NAMES.findIndex((full) => full.slice(0, 3).toLowerCase() === prefix) + 1;
}
