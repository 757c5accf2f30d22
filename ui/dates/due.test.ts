import { describe, expect, it } from "vitest";
import { dateKeyOfDay, dayNumber } from "./days";
import {
  applyDueOverride,
  dueDuration,
  formatDueText,
  formatRecurrence,
  isValidRecurrence,
  nextDue,
  ordinal,
  parseDueText,
  setDueDate,
  setDueEndTime,
  setDueRecurrence,
  setDueTime,
} from "./due";
import { testRandom } from "./testRandom";
import { minutesToTime } from "./time";
import type { DueValue, QuickAddResult, RecurrenceRule, RecurrenceUnit, TimeText } from "./types";

function rule(
  unit: RecurrenceUnit,
  interval: number,
  extra: Partial<RecurrenceRule> = {},
): RecurrenceRule {
  return { unit, interval, ...extra, fromCompletion: extra.fromCompletion ?? false };
}

function due(
  date: string,
  time: TimeText | null = null,
  endTime?: TimeText,
  recurrence: RecurrenceRule | null = null,
): DueValue {
  return endTime === undefined ? { date, time, recurrence } : { date, time, endTime, recurrence };
}

/** Inputs are frozen so that any change to them throws. */
function frozen<T>(value: T): T {
  if (value && typeof value === "object") {
    Object.values(value).forEach(frozen);
    Object.freeze(value);
  }
  return value;
}

const WORKWEEK = [1, 2, 3, 4, 5];
const daily = rule("day", 1);
const weekday = rule("weekday", 1, { weekdays: WORKWEEK });
const mondays = rule("week", 1, { weekdays: [1] });
const monthly31 = rule("month", 1, { dayOfMonth: 31 });

describe("nextDue", () => {
  // 2025-01-15 is a Wednesday.
  it.each<[string, string, RecurrenceRule, string, string]>([
    ["2025-01-15", "every day", daily, "2025-01-15", "2025-01-16"],
    ["2025-01-14", "every day", daily, "2025-01-15", "2025-01-15"],
    ["2025-01-10", "every day", daily, "2025-01-15", "2025-01-16"],
    ["2025-01-20", "every day", daily, "2025-01-15", "2025-01-21"],
    ["2025-01-06", "every week", rule("week", 1), "2025-01-15", "2025-01-20"],
    ["2025-01-06", "every 2 weeks", rule("week", 2), "2025-01-15", "2025-01-20"],
    ["2025-01-13", "every monday", mondays, "2025-01-12", "2025-01-20"],
    ["2025-01-17", "every weekday", weekday, "2025-01-17", "2025-01-20"],
    ["2025-01-10", "every weekday", weekday, "2025-01-15", "2025-01-16"],
    [
      "2025-01-15",
      "week 3 on mondays",
      rule("week", 3, { weekdays: [1] }),
      "2025-01-15",
      "2025-01-20",
    ],
    ["2025-01-31", "every 31st", monthly31, "2025-01-31", "2025-02-28"],
    ["2025-02-28", "every 31st", monthly31, "2025-02-28", "2025-03-31"],
    ["2025-01-31", "every 31st", monthly31, "2025-04-02", "2025-04-30"],
    [
      "2025-11-30",
      "every 3 months",
      rule("month", 3, { dayOfMonth: 30 }),
      "2025-11-30",
      "2026-02-28",
    ],
    [
      "2025-01-15",
      "every! 15th",
      rule("month", 1, { dayOfMonth: 15, fromCompletion: true }),
      "2025-03-20",
      "2025-04-15",
    ],
    [
      "2025-01-15",
      "every! 2 weeks",
      rule("week", 2, { fromCompletion: true }),
      "2025-01-15",
      "2025-01-29",
    ],
    [
      "2025-01-15",
      "every! 3 days",
      rule("day", 3, { fromCompletion: true }),
      "2025-01-20",
      "2025-01-23",
    ],
    [
      "2025-01-10",
      "every! weekday",
      rule("weekday", 1, { weekdays: WORKWEEK, fromCompletion: true }),
      "2025-01-18",
      "2025-01-20",
    ],
    // Month ends, leap years and year ends.
    ["2024-01-31", "every 31st", monthly31, "2024-01-31", "2024-02-29"],
    [
      "2024-02-29",
      "every 12 months",
      rule("month", 12, { dayOfMonth: 29 }),
      "2024-02-29",
      "2025-02-28",
    ],
    ["2025-12-31", "every 31st", monthly31, "2025-12-31", "2026-01-31"],
    ["2020-01-31", "every 31st", monthly31, "2025-04-02", "2025-04-30"],
    ["2025-01-31", "every month, no day", rule("month", 1), "2025-01-31", "2025-02-28"],
    [
      "2025-01-31",
      "every! month, no day",
      rule("month", 1, { fromCompletion: true }),
      "2025-03-31",
      "2025-04-30",
    ],
    ["2025-01-10", "weekday, no list", rule("weekday", 1), "2025-01-10", "2025-01-13"],
    ["2025-01-15", "every 99 days", rule("day", 99), "2025-01-16", "2025-04-24"],
    [
      "2025-01-15",
      "unknown unit",
      { ...rule("day", 2), unit: "year" as RecurrenceUnit },
      "2025-01-15",
      "2025-01-17",
    ],
  ])("due %s, %s, completed %s: next %s", (date, _name, recurrence, completed, next) => {
    expect(nextDue(frozen(due(date, null, undefined, recurrence)), completed).date).toBe(next);
  });

  it("keeps the time, the end and a copy of the rule", () => {
    const before = frozen(due("2025-01-15", "09:30", "10:00", weekday));
    const after = nextDue(before, "2025-01-15");
    expect(after).toStrictEqual(due("2025-01-16", "09:30", "10:00", weekday));
    expect(after.recurrence).not.toBe(before.recurrence);
  });

  it("lands each weekday on the next Monday for a weekly Monday rule completed early", () => {
    for (
      let completed = dayNumber("2025-01-13");
      completed <= dayNumber("2025-01-19");
      completed++
    ) {
      expect(
        nextDue(due("2025-01-20", null, undefined, mondays), dateKeyOfDay(completed)).date,
      ).toBe("2025-01-27");
    }
  });

  it("refuses a rule that doesn't roll", () => {
    expect(() => nextDue(due("2025-01-15", null, undefined, rule("day", 0)), "2025-01-15")).toThrow(
      "The due date does not repeat",
    );
    expect(() => nextDue(due("2025-01-15"), "2025-01-15")).toThrow("The due date does not repeat");
  });
});

describe("isValidRecurrence", () => {
  it.each<[string, RecurrenceRule, boolean]>([
    ["every day", daily, true],
    ["interval 10000", rule("day", 10000), true],
    ["interval 0", rule("day", 0), false],
    ["interval 10001", rule("day", 10001), false],
    ["interval 1.5", rule("day", 1.5), false],
    ["day of month 31", monthly31, true],
    ["day of month 0", rule("month", 1, { dayOfMonth: 0 }), false],
    ["day of month 32", rule("month", 1, { dayOfMonth: 32 }), false],
    ["empty weekday list", rule("week", 1, { weekdays: [] }), false],
    ["weekday 7", rule("weekday", 1, { weekdays: [1, 7] }), false],
    ["weekday -1", rule("week", 1, { weekdays: [-1] }), false],
    [
      "weekday list that is not a list",
      { ...mondays, weekdays: "1" as unknown as number[] },
      false,
    ],
    ["unused empty list on a daily rule", rule("day", 1, { weekdays: [] }), true],
    ["unknown unit", { ...daily, unit: "year" as RecurrenceUnit }, true],
  ])("%s: %s", (_name, recurrence, valid) => {
    expect(isValidRecurrence(recurrence)).toBe(valid);
  });
});

describe("editing a due value", () => {
  const ranged = frozen(due("2025-01-15", "09:00", "10:30", monthly31));

  it("setDueDate moves the date and a monthly rule's day with it", () => {
    expect(setDueDate(ranged, "2025-03-15")).toStrictEqual(
      due("2025-03-15", "09:00", "10:30", rule("month", 1, { dayOfMonth: 15 })),
    );
    expect(
      setDueDate(frozen(due("2025-01-15", null, undefined, mondays)), "2025-01-22"),
    ).toStrictEqual(due("2025-01-22", null, undefined, mondays));
    expect(setDueDate(null, "2025-03-15")).toStrictEqual(due("2025-03-15"));
  });

  it.each<[string, DueValue | null, TimeText | null, DueValue | null]>([
    [
      "moves the end with the start",
      ranged,
      "22:00",
      due("2025-01-15", "22:00", "23:30", monthly31),
    ],
    [
      "drops an end that would pass midnight",
      ranged,
      "23:00",
      due("2025-01-15", "23:00", undefined, monthly31),
    ],
    ["drops the end with the time", ranged, null, due("2025-01-15", null, undefined, monthly31)],
    ["sets a time without an end", due("2025-01-15"), "08:15", due("2025-01-15", "08:15")],
    ["dates a new time on the default date", null, "08:15", due("2025-01-20", "08:15")],
    ["keeps no due for no time", null, null, null],
  ])("setDueTime %s", (_name, before, time, after) => {
    expect(setDueTime(frozen(before), time, "2025-01-20")).toStrictEqual(after);
  });

  it.each([["9:00"], ["24:00"], [""]])("setDueTime refuses %j", (time) => {
    expect(() => setDueTime(ranged, time, "2025-01-20")).toThrow(`Invalid time "${time}"`);
  });

  it("setDueEndTime sets, removes and checks the end", () => {
    const timed = frozen(due("2025-01-15", "09:00"));
    expect(setDueEndTime(timed, "09:01")).toStrictEqual(due("2025-01-15", "09:00", "09:01"));
    expect(setDueEndTime(ranged, null)).toStrictEqual(
      due("2025-01-15", "09:00", undefined, monthly31),
    );
    expect(setDueEndTime(null, null)).toBeNull();
    expect(() => setDueEndTime(null, "25:00")).toThrow('Invalid time "25:00"');
    expect(() => setDueEndTime(null, "10:00")).toThrow("End time needs a start time");
    expect(() => setDueEndTime(due("2025-01-15"), "10:00")).toThrow("End time needs a start time");
    expect(() => setDueEndTime(timed, "09:00")).toThrow("End time must be after the start time");
    expect(() => setDueEndTime(timed, "08:59")).toThrow("End time must be after the start time");
  });

  it("setDueRecurrence sets a rule on the due date or the default date", () => {
    expect(setDueRecurrence(ranged, null, "2025-01-20")).toStrictEqual(
      due("2025-01-15", "09:00", "10:30"),
    );
    expect(setDueRecurrence(null, null, "2025-01-20")).toBeNull();
    expect(setDueRecurrence(null, frozen(rule("month", 1)), "2025-01-20")).toStrictEqual(
      due("2025-01-20", null, undefined, rule("month", 1, { dayOfMonth: 20 })),
    );
    expect(
      setDueRecurrence(ranged, frozen(rule("month", 2, { dayOfMonth: 3 })), "2025-01-20"),
    ).toStrictEqual(due("2025-01-15", "09:00", "10:30", rule("month", 2, { dayOfMonth: 3 })));
    expect(setDueRecurrence(ranged, frozen(daily), "2025-01-20")).toStrictEqual(
      due("2025-01-15", "09:00", "10:30", daily),
    );
  });

  it("applyDueOverride replaces the parsed due only when one is given", () => {
    const parsed: QuickAddResult = frozen({
      title: "x",
      due: due("2025-01-16"),
      priority: 2,
      projectId: "p",
    });
    expect(applyDueOverride(parsed, null)).toStrictEqual(parsed);
    const override = frozen(due("2025-02-01", "09:00", undefined, mondays));
    const result = applyDueOverride(parsed, override);
    expect(result).toStrictEqual({ ...parsed, due: override });
    expect(result.due?.recurrence).not.toBe(override.recurrence);
  });

  it("leaves out an end stored as null", () => {
    const stored = frozen({ ...due("2025-01-15", "09:00"), endTime: null } as unknown as DueValue);
    expect(setDueDate(stored, "2025-01-16")).toStrictEqual(due("2025-01-16", "09:00"));
    expect(dueDuration(stored)).toBeNull();
    expect(formatDueText(stored)).toBe("2025-01-15 09:00");
  });

  it("dueDuration counts the minutes of a range", () => {
    expect(dueDuration(due("2025-01-15", "09:30", "10:45"))).toBe(75);
    expect(dueDuration(due("2025-01-15", "09:30"))).toBeNull();
    expect(dueDuration(null)).toBeNull();
  });
});

describe("the due text", () => {
  it.each<[RecurrenceRule, string]>([
    [weekday, "every weekday"],
    [rule("weekday", 1, { weekdays: [1, 3] }), "every weekday"],
    [mondays, "every monday"],
    [rule("week", 1, { weekdays: [0], fromCompletion: true }), "every! sunday"],
    [rule("week", 1, { weekdays: [1, 3] }), "every week"],
    [monthly31, "every 31st"],
    [rule("month", 1), "every month"],
    [daily, "every day"],
    [rule("week", 2), "every 2 weeks"],
    [rule("month", 3, { dayOfMonth: 15 }), "every 3 months"],
    [rule("day", 3, { fromCompletion: true }), "every! 3 days"],
  ])("formatRecurrence %j is %j", (recurrence, text) => {
    expect(formatRecurrence(recurrence)).toBe(text);
  });

  it.each([
    [1, "1st"],
    [2, "2nd"],
    [3, "3rd"],
    [4, "4th"],
    [11, "11th"],
    [12, "12th"],
    [13, "13th"],
    [21, "21st"],
    [22, "22nd"],
    [23, "23rd"],
    [31, "31st"],
    [101, "101st"],
    [111, "111th"],
    [0, "0th"],
  ])("ordinal %i is %s", (n, text) => {
    expect(ordinal(n)).toBe(text);
  });

  it.each<[DueValue | null, string]>([
    [null, ""],
    [due("2025-01-15"), "2025-01-15"],
    [due("2025-01-15", "09:30"), "2025-01-15 09:30"],
    [due("2025-01-15", "09:30", "09:45", weekday), "2025-01-15 09:30-09:45 every weekday"],
    [
      due("2025-01-20", null, undefined, rule("week", 2, { fromCompletion: true })),
      "2025-01-20 every! 2 weeks",
    ],
  ])("formatDueText %j is %j", (value, text) => {
    expect(formatDueText(value)).toBe(text);
  });

  const NOW = new Date(2025, 0, 15, 10, 0);

  it.each<[string, ReturnType<typeof parseDueText>]>([
    ["", { due: null }],
    ["   ", { due: null }],
    ["None", { due: null }],
    [" NO DATE ", { due: null }],
    ["tomorrow", { due: due("2025-01-16") }],
    [
      "  2025-01-15 09:30-09:45 every weekday ",
      { due: due("2025-01-15", "09:30", "09:45", weekday) },
    ],
    ["tomorrow p1", { error: 'Could not understand "p1"' }],
    ["p1", { error: 'Could not understand "p1"' }],
    ["x  tomorrow y", { error: 'Could not understand "x y"' }],
    ["none tomorrow", { error: 'Could not understand "none"' }],
    [" at 5 ", { error: 'Could not understand "at 5"' }],
  ])("parseDueText %j", (text, result) => {
    expect(parseDueText(text, NOW)).toStrictEqual(result);
  });
});

describe("due text round trip", () => {
  const random = testRandom(42);

  function randomRule(date: string): RecurrenceRule {
    const fromCompletion = random.chance(0.3);
    const interval = random.chance(0.5) ? 1 : random.int(2, random.pick([9, 99999]));
    const someWeekdays = () =>
      [0, 1, 2, 3, 4, 5, 6]
        .filter(() => random.chance(0.4))
        .concat(random.int(0, 6))
        .sort();
    const uniqueWeekdays = () => [...new Set(someWeekdays())];
    switch (random.int(0, 6)) {
      case 0:
        return rule("weekday", 1, {
          weekdays: random.chance(0.8) ? WORKWEEK : uniqueWeekdays(),
          fromCompletion,
        });
      case 1:
        return rule("week", 1, { weekdays: [random.int(0, 6)], fromCompletion });
      case 2:
        return rule("week", interval, { weekdays: uniqueWeekdays(), fromCompletion });
      case 3:
        return rule(random.pick(["day", "week"] as const), interval, { fromCompletion });
      case 4:
        return rule("month", interval, { dayOfMonth: random.int(1, 31), fromCompletion });
      case 5:
        return rule("month", interval, { dayOfMonth: Number(date.slice(8)), fromCompletion });
      default:
        return rule("month", interval, { fromCompletion });
    }
  }

  function randomDue(): DueValue {
    const date = dateKeyOfDay(random.int(dayNumber("1900-01-01"), dayNumber("2199-12-31")));
    const start = random.chance(0.6) ? random.int(0, 1439) : null;
    const time = start === null ? null : minutesToTime(start);
    const end =
      start !== null && start < 1439 && random.chance(0.5)
        ? minutesToTime(random.int(start + 1, 1439))
        : undefined;
    return due(date, time, end, random.chance(0.7) ? randomRule(date) : null);
  }

  /** What the text can't carry: lists of weekday rules, and a monthly day it doesn't write. */
  function afterTextLosses(value: DueValue): DueValue {
    const lossy = value.recurrence;
    if (!lossy) return value;
    const { weekdays, dayOfMonth, ...rest } = lossy;
    let recurrence: RecurrenceRule = rest;
    if (lossy.unit === "weekday") recurrence = { ...rest, weekdays: WORKWEEK };
    else if (lossy.unit === "week" && lossy.interval === 1 && weekdays?.length === 1)
      recurrence = lossy;
    else if (lossy.unit === "month") {
      const writtenDay = lossy.interval === 1 ? dayOfMonth : undefined;
      recurrence = { ...rest, dayOfMonth: writtenDay ?? Number(value.date.slice(8)) };
    }
    return { ...value, recurrence };
  }

  it("reads back what formatDueText writes, save the losses of the text form", () => {
    for (let run = 0; run < 2000; run++) {
      const value = randomDue();
      const now = new Date(
        random.int(1990, 2060),
        random.int(0, 11),
        random.int(1, 28),
        random.int(0, 23),
      );
      const text = formatDueText(value);
      expect(parseDueText(text, now), text).toStrictEqual({ due: afterTextLosses(value) });
    }
  });
});
