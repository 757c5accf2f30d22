import { describe, expect, it } from "vitest";
import { buildState } from "../../domain/testing/states";
import { tasksDueByDay } from "../../domain/tasks";
import {
  canGoPreviousWeek,
  dayAddDue,
  dayRange,
  daySections,
  effectiveAnchor,
  monthChoices,
  previousWeek,
} from "./upcomingDays";

const SUNDAY = "2025-01-19";
const WEDNESDAY = "2025-01-15";

describe("day range", () => {
  it.each([
    // today, anchor, first, last
    [SUNDAY, null, SUNDAY, "2025-02-15"],
    [WEDNESDAY, null, WEDNESDAY, "2025-02-11"],
    // A day in the fifth week extends the range to that week's Sunday.
    [SUNDAY, "2025-02-19", SUNDAY, "2025-02-23"],
    [WEDNESDAY, "2025-02-12", WEDNESDAY, "2025-02-16"],
    // An anchor in the past counts as today.
    [WEDNESDAY, "2025-01-01", WEDNESDAY, "2025-02-11"],
  ])("from %s anchored on %s runs %s to %s", (today, anchor, first, last) => {
    const days = dayRange(effectiveAnchor(anchor, today), today);
    expect([days[0], days.at(-1)]).toEqual([first, last]);
    expect(days.length).toBeGreaterThanOrEqual(28);
  });

  it("runs exactly 28 days from a Sunday", () => {
    expect(dayRange(SUNDAY, SUNDAY)).toHaveLength(28);
  });
});

describe("week jumps", () => {
  it.each([
    [WEDNESDAY, WEDNESDAY, false],
    [WEDNESDAY, SUNDAY, false],
    [WEDNESDAY, "2025-01-20", true],
    [SUNDAY, "2025-01-20", true],
  ])("today %s, anchor %s: previous week enabled %s", (today, anchor, enabled) => {
    expect(canGoPreviousWeek(anchor, today)).toBe(enabled);
  });

  it("never goes back before today", () => {
    expect(previousWeek("2025-01-20", WEDNESDAY)).toBe(WEDNESDAY);
    expect(previousWeek("2025-01-29", WEDNESDAY)).toBe("2025-01-22");
  });
});

describe("a day's add field", () => {
  const now = new Date(2025, 0, 15, 12, 0);
  it.each([
    ["dentist 3pm", { date: "2025-01-20", time: "15:00", recurrence: null }],
    ["report tomorrow", { date: "2025-01-20", time: null, recurrence: null }],
    ["water plants", { date: "2025-01-20", time: null, recurrence: null }],
    [
      "call 9am-10:30am friday",
      { date: "2025-01-20", time: "09:00", endTime: "10:30", recurrence: null },
    ],
  ])("%s dates the task on the 20th: %o", (text, due) => {
    expect(dayAddDue(text, "2025-01-20", now)).toEqual(due);
  });

  it("keeps the day of month a monthly rule got from the text", () => {
    // The parser anchors "every month" on the day it was typed, the 15th.
    const due = dayAddDue("rent every month", "2025-01-20", now);
    expect(due.date).toBe("2025-01-20");
    expect(due.recurrence).toMatchObject({ unit: "month", dayOfMonth: 15 });
  });
});

describe("sections and months", () => {
  it("puts tasks under their days in list order and leaves out later ones", () => {
    const state = buildState({
      tasks: [
        { id: "b", due: { date: "2025-01-16", time: "09:00", recurrence: null } },
        { id: "a", due: { date: "2025-01-16", time: null, recurrence: null } },
        { id: "far", due: { date: "2025-06-01", time: null, recurrence: null } },
      ],
    });
    const sections = daySections(["2025-01-15", "2025-01-16"], tasksDueByDay(state, "2025-01-15"));
    expect(sections.map((s) => [s.date, s.tasks.map((t) => t.id)])).toEqual([
      ["2025-01-15", []],
      ["2025-01-16", ["a", "b"]],
    ]);
  });

  it("offers twelve months from today's, the first jumping to today", () => {
    const months = monthChoices("2025-11-20");
    expect(months).toHaveLength(12);
    expect(months.slice(0, 3).map((m) => [m.key, m.date])).toEqual([
      ["2025-11", "2025-11-20"],
      ["2025-12", "2025-12-01"],
      ["2026-01", "2026-01-01"],
    ]);
    expect(months[2]).toMatchObject({ year: 2026, month: 0 });
  });
});
