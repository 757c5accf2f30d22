// What each kind of timeline drag makes of the pointer, and what it writes.
import type { DateKey, DueValue } from "../../dates/types";
import {
  clamp,
  DAY_MINUTES,
  HOUR_PX,
  MIN_DURATION,
  PLAN_DURATION,
  snap,
  SNAP_MINUTES,
  spanTimes,
  taskSpan,
  type Span,
} from "./geometry";

export type DragKind = "create" | "move" | "resize-start" | "resize-end" | "plan";

/** A press becomes a drag once the pointer has gone this far. */
export const DRAG_THRESHOLD_PX = 4;

export function passedThreshold(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= DRAG_THRESHOLD_PX;
}

/** Pointer movement in minutes; not clamped to the day. */
export function movedMinutes(dy: number): number {
  return (dy / HOUR_PX) * 60;
}

/** Drawing from the pressed minute to the pointer's: at least a quarter hour, inside the day. */
export function createSpan(pressed: number, pointer: number): Span {
  const a = snap(pressed);
  const b = snap(pointer);
  const start = Math.min(a, b);
  const end = a === b ? start + SNAP_MINUTES : Math.max(a, b);
  if (end <= DAY_MINUTES) return { start, end };
  return { start: DAY_MINUTES - (end - start), end: DAY_MINUTES };
}

export function moveSpan(old: Span, moved: number): Span {
  const duration = old.end - old.start;
  const start = clamp(snap(old.start + moved), 0, DAY_MINUTES - duration);
  return { start, end: start + duration };
}

export function resizeStartSpan(old: Span, moved: number): Span {
  const start = clamp(snap(old.start + moved), 0, Math.max(0, old.end - MIN_DURATION));
  return { start, end: old.end };
}

export function resizeEndSpan(old: Span, moved: number): Span {
  const end = clamp(
    snap(old.end + moved),
    Math.min(old.start + MIN_DURATION, DAY_MINUTES),
    DAY_MINUTES,
  );
  return { start: old.start, end };
}

/** How long a task dragged from the plan lasts on the grid. */
export function planDuration(due: DueValue | null): number {
  const span = due?.endTime === undefined ? null : taskSpan(due);
  const minutes = span ? span.end - span.start : PLAN_DURATION;
  return clamp(minutes, MIN_DURATION, DAY_MINUTES);
}

export function planSpan(pointer: number, duration: number): Span {
  const start = clamp(snap(pointer), 0, DAY_MINUTES - duration);
  return { start, end: start + duration };
}

/** The span a block drag gives for a movement; null for kinds that draw no block. */
export function blockDragSpan(kind: DragKind, old: Span, moved: number): Span | null {
  switch (kind) {
    case "move":
      return moveSpan(old, moved);
    case "resize-start":
      return resizeStartSpan(old, moved);
    case "resize-end":
      return resizeEndSpan(old, moved);
    default:
      return null;
  }
}

export function sameSpan(a: Span | null, b: Span | null): boolean {
  return a === b || (a !== null && b !== null && a.start === b.start && a.end === b.end);
}

/** The due value with the span's times; its date and rule stay. */
export function retimedDue(due: DueValue, span: Span): DueValue {
  const { endTime: _dropped, ...rest } = due;
  return { ...rest, ...spanTimes(span) };
}

/** A task planned onto today's grid: today, the span's times, any rule it had. */
export function plannedDue(due: DueValue | null, today: DateKey, span: Span): DueValue {
  return retimedDue({ ...(due ?? { time: null, recurrence: null }), date: today }, span);
}
