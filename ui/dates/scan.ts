// Scanning rules shared by every phrase kind of the quick-add parser.

import { trimText } from "../core/text";

/** A phrase may not follow an ASCII letter, digit, underscore or "#". */
export const PHRASE_START = "(?<![A-Za-z0-9_#])";
/** A phrase may not run on into an ASCII letter, digit or underscore. */
export const PHRASE_END = "(?![A-Za-z0-9_])";

export const WEEKDAY_WORD =
  "sunday|sun|monday|mon|tuesday|tues|tue|wednesday|wed|thursday|thurs|thur|thu|friday|fri|saturday|sat";
export const MONTH_WORD =
  "january|jan|february|feb|march|mar|april|apr|may|june|jun|july|jul|august|aug|september|sept|sep|october|oct|november|nov|december|dec";

export interface Found<T> {
  value: T;
  start: number;
  end: number;
}

/**
 * The first candidate, left to right and without overlap, that `read` accepts. A rejected
 * candidate is skipped whole: the search resumes after its end. `pattern` must be global and
 * must not match the empty text.
 */
export function findFirst<T>(
  text: string,
  pattern: RegExp,
  read: (match: RegExpExecArray) => T | null,
): Found<T> | null {
  for (const match of text.matchAll(pattern)) {
    const value = read(match);
    if (value !== null) return { value, start: match.index, end: match.index + match[0].length };
  }
  return null;
}

/**
 * Blanks a found phrase out with as many spaces, so later finds keep their places in the typed
 * line. A phrase never touches a digit or a letter, so the extra spaces change no later match.
 */
export function blankOut(text: string, found: Found<unknown>): string {
  return text.slice(0, found.start) + " ".repeat(found.end - found.start) + text.slice(found.end);
}

/** Collapses every run of white space to one space and trims the ends. */
export function tidy(text: string): string {
  return trimText(text.replace(/\s+/g, " "));
}
