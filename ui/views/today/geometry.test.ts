import { describe, expect, it } from "vitest";
import type { DueValue } from "../../dates/types";
import {
  createSpan,
  moveSpan,
  passedThreshold,
  planDuration,
  plannedDue,
  planSpan,
  resizeEndSpan,
  resizeStartSpan,
  retimedDue,
} from "./dragSpans";
import {
  blockHeight,
  blockPartAt,
  blockText,
  initialScrollTop,
  minuteAt,
  shownHourLabels,
  shownMinutes,
  snap,
  spanText,
  spanTimes,
  taskSpan,
} from "./geometry";

const due = (time: string | null, endTime?: string): DueValue => ({
  date: "2025-06-10",
  time,
  recurrence: null,
  ...(endTime ? { endTime } : {}),
});

describe("grid measures", () => {
  it.each([
    [0, 0],
    [-30, 0],
    [56, 60],
    [28, 30],
    [1344, 1440],
    [2000, 1440],
  ])("y %d px is minute %d, clamped to the day", (y, minute) => {
    expect(minuteAt(y)).toBe(minute);
  });

  it.each([
    [0, 0],
    [7, 0],
    [8, 15],
    [607, 600],
    [598, 600],
    [1432, 1425],
    [1433, 1440],
  ])("minute %d snaps to %d", (minute, snapped) => {
    expect(snap(minute)).toBe(snapped);
  });

  it.each([
    ["09:00", "10:30", { start: 540, end: 630 }],
    ["09:00", undefined, { start: 540, end: 570 }],
    ["23:50", undefined, { start: 1430, end: 1440 }],
    ["22:00", "23:59", { start: 1320, end: 1440 }],
  ])("a task at %s to %s spans %o", (time, end, span) => {
    expect(taskSpan(due(time, end))).toEqual(span);
  });

  it("has no span for an all-day task", () => {
    expect(taskSpan(due(null))).toBeNull();
    expect(taskSpan(null)).toBeNull();
  });

  it.each([
    [{ start: 540, end: 630 }, { time: "09:00", endTime: "10:30" }, "09:00-10:30"],
    [{ start: 1425, end: 1440 }, { time: "23:45", endTime: "23:59" }, "23:45-24:00"],
    [{ start: 0, end: 15 }, { time: "00:00", endTime: "00:15" }, "00:00-00:15"],
  ])("span %o is written %o and reads %s", (span, times, text) => {
    expect(spanTimes(span)).toEqual(times);
    expect(spanText(span)).toBe(text);
  });

  it("draws a 10-minute block 20 px high", () => {
    expect(blockHeight({ start: 1430, end: 1440 })).toBe(20);
    expect(blockHeight({ start: 540, end: 630 })).toBe(84);
  });

  it.each([
    [590, "title and time"],
    [72, "title and time"],
    [71.9, "title"],
    [56, "title"],
    [49.2, "none"],
  ])("a block %d px wide shows its %s", (width, text) => {
    expect(blockText(width)).toBe(text);
  });

  it.each([
    // press offset, block height, what it drags
    [0, 42, "resize-start"],
    [6.5, 42, "resize-start"],
    [7, 42, "move"],
    [34.9, 42, "move"],
    [35, 42, "resize-end"],
    [41.5, 42, "resize-end"],
    [6, 20, "resize-start"],
    [10, 20, "move"],
    [13, 20, "resize-end"],
  ])("a press %d px into a block %d px high drags as %s", (y, height, part) => {
    expect(blockPartAt(y, height)).toBe(part);
  });

  it.each([
    [9 * 60 + 5, [9]],
    [9 * 60 + 9, [9]],
    [9 * 60 + 10, []],
    [8 * 60 + 51, [9]],
    [8 * 60 + 50, []],
    [3, []],
  ])("at minute %d the hour labels %o give way", (now, hidden) => {
    const shown = shownHourLabels(now);
    const hiddenHours = shown.flatMap((show, hour) => (show || hour === 0 ? [] : [hour]));
    expect(hiddenHours).toEqual(hidden);
    expect(shown[0]).toBe(false);
  });

  it.each([
    // now, visible, scroll height, wanted scroll top
    [600, 500, 1400, 560 - 175],
    [30, 500, 1400, 0],
    [1430, 500, 1400, 900],
  ])("at minute %d the first scroll is %d", (now, visible, height, top) => {
    expect(initialScrollTop(now, visible, height)).toBeCloseTo(top);
  });

  it.each([
    // scroll top, visible height, minutes drawn
    [0, 500, [0, 10 * 60]],
    [8 * 56 + 20, 500, [7 * 60, 19 * 60]],
    [1344 - 500, 500, [14 * 60, 1440]],
    [-40, 300, [0, 6 * 60]],
  ])("a view from %d px, %d px high, draws the minutes %o", (top, height, [start, end]) => {
    expect(shownMinutes(top, height)).toEqual({ start, end });
  });

  it.each([
    // scroll top, visible height, minutes drawn with nothing to spare
    [8 * 56 + 20, 500, [501, 1038]],
    [0, 56, [0, 60]],
    [1344 - 28, 100, [1410, 1440]],
  ])(
    "a first view from %d px, %d px high, draws just the minutes %o",
    (top, height, [start, end]) => {
      expect(shownMinutes(top, height, 0, 1)).toEqual({ start, end });
    },
  );
});

describe("drag spans", () => {
  it.each([
    // pressed, pointer, span
    [607, 598, { start: 600, end: 615 }],
    [620, 580, { start: 585, end: 615 }],
    [1440, 1440, { start: 1425, end: 1440 }],
    [540, 630, { start: 540, end: 630 }],
    [630, 540, { start: 540, end: 630 }],
    [0, 0, { start: 0, end: 15 }],
  ])("create from %d to %d gives %o", (pressed, pointer, span) => {
    expect(createSpan(pressed, pointer)).toEqual(span);
  });

  it.each([
    [{ start: 540, end: 600 }, 75, { start: 615, end: 675 }],
    [{ start: 540, end: 600 }, 7, { start: 540, end: 600 }],
    [{ start: 540, end: 600 }, -900, { start: 0, end: 60 }],
    [{ start: 540, end: 600 }, 2000, { start: 1380, end: 1440 }],
    [{ start: 1430, end: 1440 }, 60, { start: 1430, end: 1440 }],
  ])("move %o by %d min gives %o", (old, moved, span) => {
    expect(moveSpan(old, moved)).toEqual(span);
  });

  it.each([
    [{ start: 540, end: 600 }, -60, { start: 480, end: 600 }],
    [{ start: 540, end: 600 }, 200, { start: 585, end: 600 }],
    [{ start: 540, end: 600 }, -900, { start: 0, end: 600 }],
    [{ start: 0, end: 10 }, 30, { start: 0, end: 10 }],
  ])("resize-start %o by %d min gives %o", (old, moved, span) => {
    expect(resizeStartSpan(old, moved)).toEqual(span);
  });

  it.each([
    [{ start: 540, end: 600 }, 30, { start: 540, end: 630 }],
    [{ start: 540, end: 600 }, -200, { start: 540, end: 555 }],
    [{ start: 540, end: 600 }, 2000, { start: 540, end: 1440 }],
    [{ start: 1430, end: 1440 }, -60, { start: 1430, end: 1440 }],
  ])("resize-end %o by %d min gives %o", (old, moved, span) => {
    expect(resizeEndSpan(old, moved)).toEqual(span);
  });

  it("stores a resize to the grid's end as 23:59", () => {
    const span = resizeEndSpan({ start: 1320, end: 1380 }, 500);
    expect(retimedDue(due("22:00", "23:00"), span)).toEqual(due("22:00", "23:59"));
  });

  it.each([
    [due("09:00", "10:30"), 90],
    [due("09:00"), 60],
    [due(null), 60],
    [null, 60],
  ])("a plan drag of %o lasts %d min", (value, minutes) => {
    expect(planDuration(value)).toBe(minutes);
  });

  it.each([
    [607, 60, { start: 600, end: 660 }],
    [1430, 60, { start: 1380, end: 1440 }],
    [-5, 90, { start: 0, end: 90 }],
  ])("a plan drag at minute %d for %d min gives %o", (pointer, minutes, span) => {
    expect(planSpan(pointer, minutes)).toEqual(span);
  });

  it("plans onto today, keeping the rule and dropping an old end", () => {
    const weekly = { unit: "week" as const, interval: 1, fromCompletion: false };
    expect(
      plannedDue({ ...due("08:00", "08:45"), recurrence: weekly }, "2025-06-12", {
        start: 600,
        end: 660,
      }),
    ).toEqual({ date: "2025-06-12", time: "10:00", endTime: "11:00", recurrence: weekly });
    expect(plannedDue(null, "2025-06-12", { start: 600, end: 660 })).toEqual({
      date: "2025-06-12",
      time: "10:00",
      endTime: "11:00",
      recurrence: null,
    });
  });

  it.each([
    [3, 0, false],
    [0, 3, false],
    [4, 0, true],
    [3, 3, true],
  ])("a movement of (%d, %d) px is a drag: %s", (dx, dy, drag) => {
    expect(passedThreshold(dx, dy)).toBe(drag);
  });
});
