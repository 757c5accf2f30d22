// The day grid's measures: pixels and minutes, snapping, a task's span on the
// grid, and how a span is written back as time text.
import { minutesToTime, timeToMinutes } from "../../dates";
import type { DueValue, TimeText } from "../../dates/types";

export const HOUR_PX = 56;
export const DAY_MINUTES = 1440;
export const GRID_PX = (DAY_MINUTES / 60) * HOUR_PX;
export const MIN_BLOCK_PX = 20;
/** Blocks lower than this get the compact "short" layout. */
export const SHORT_BLOCK_PX = 40;
/** The strip at each end of a block that resizes it: its border's pixel and six inside. */
export const HANDLE_PX = 7;
export const SNAP_MINUTES = 15;
export const MIN_DURATION = 15;
/** A timed task without an end time occupies this long. */
export const DEFAULT_DURATION = 30;
/** A task planned from the panel without a duration of its own gets this long. */
export const PLAN_DURATION = 60;
/** Hour labels closer than this to the current time give way to its label. */
const LABEL_CLEARANCE = 10;

/** Minutes and end minutes of the day; `end` may be 1440, the end of the day. */
export interface Span {
  start: number;
  end: number;
}

export function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(value, high));
}

/** The minute at y pixels below the grid's top, within the day. */
export function minuteAt(y: number): number {
  return clamp((y / HOUR_PX) * 60, 0, DAY_MINUTES);
}

export function pixelsOf(minutes: number): number {
  return (minutes / 60) * HOUR_PX;
}

/** To the nearest quarter hour. */
export function snap(minutes: number): number {
  return Math.round(minutes / SNAP_MINUTES) * SNAP_MINUTES;
}

export function blockHeight(span: Span): number {
  return Math.max(pixelsOf(span.end - span.start), MIN_BLOCK_PX);
}

/** What a block shows besides its check: narrow columns have no room for the rest. */
export type BlockText = "title and time" | "title" | "none";

/**
 * For a block `width` pixels wide: below 72 px not even the start time would
 * show, and below 56 px hardly a letter of the title.
 */
export function blockText(width: number): BlockText {
  if (width >= 72) return "title and time";
  return width >= 56 ? "title" : "none";
}

/** What a press `y` pixels below the top of a block `height` pixels high drags. */
export function blockPartAt(y: number, height: number): "move" | "resize-start" | "resize-end" {
  if (y < HANDLE_PX) return "resize-start";
  return y >= height - HANDLE_PX ? "resize-end" : "move";
}

/** Where a timed task sits; an end of 23:59 means the end of the day. */
export function taskSpan(due: DueValue | null): Span | null {
  if (!due || due.time === null) return null;
  const start = timeToMinutes(due.time);
  let end: number;
  if (due.endTime === undefined) end = Math.min(start + DEFAULT_DURATION, DAY_MINUTES);
  else end = due.endTime === "23:59" ? DAY_MINUTES : timeToMinutes(due.endTime);
  return { start, end: Math.max(end, start) };
}

/** The span as stored times: the end of the day is written "23:59". */
export function spanTimes(span: Span): { time: TimeText; endTime?: TimeText } {
  const time = minutesToTime(Math.min(span.start, DAY_MINUTES - 1));
  const endTime = span.end >= DAY_MINUTES ? "23:59" : minutesToTime(span.end);
  // A span squeezed into the day's last minute has no room for an end.
  return endTime > time ? { time, endTime } : { time };
}

/** "09:00-10:30", the end of the day reading "24:00". */
export function spanText(span: Span): string {
  const end = span.end >= DAY_MINUTES ? "24:00" : minutesToTime(span.end);
  return `${minutesToTime(span.start)}-${end}`;
}

/** The hours 1 to 23 whose labels show, given the current minute. */
export function shownHourLabels(nowMinute: number): boolean[] {
  return Array.from(
    { length: 24 },
    (_, hour) => hour > 0 && Math.abs(hour * 60 - nowMinute) >= LABEL_CLEARANCE,
  );
}

/**
 * The minutes worth drawing for a view of the grid from `top` pixels down,
 * `height` high: `spare` minutes more on each side, widened to multiples of
 * `step` so that scrolling redraws only when it crosses one.
 */
export function shownMinutes(top: number, height: number, spare = 60, step = 60): Span {
  const start = Math.floor(((top / HOUR_PX) * 60 - spare) / step) * step;
  const end = Math.ceil((((top + height) / HOUR_PX) * 60 + spare) / step) * step;
  return { start: clamp(start, 0, DAY_MINUTES), end: clamp(end, 0, DAY_MINUTES) };
}

/** The scroll that puts the current-time line 35 % down the visible height. */
export function initialScrollTop(
  nowMinute: number,
  visibleHeight: number,
  scrollHeight: number,
  gridOffset = 0,
): number {
  const wanted = gridOffset + pixelsOf(nowMinute) - visibleHeight * 0.35;
  return clamp(wanted, 0, Math.max(0, scrollHeight - visibleHeight));
}
