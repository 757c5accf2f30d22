import { describe, expect, it } from "vitest";
import {
  addDays,
  addMonthsClamped,
  dateKeyOfDay,
  dayNumber,
  dueBucket,
  dueLabel,
  durationLabel,
  isValidTime,
  localDateKey,
  longDateLabel,
  minutesToTime,
  monthGrid,
  monthTitle,
  msToNextMidnight,
  quickDates,
  repeatChoiceOf,
  repeatChoices,
  shortDateLabel,
  timeToMinutes,
  weekDays,
  weekStart,
  weekdayOfDay,
} from "./calendar";
import type { DueValue, RecurrenceRule, RecurrenceUnit } from "./types";

function rule(
  unit: RecurrenceUnit,
  interval: number,
  extra: Partial<RecurrenceRule> = {},
): RecurrenceRule {
  return { unit, interval, ...extra, fromCompletion: extra.fromCompletion ?? false };
}

const HOUR = 3_600_000;

describe("day numbers", () => {
  it("agree with UTC milliseconds over five centuries", () => {
    const mismatches: string[] = [];
    for (let ms = Date.UTC(1800, 0, 1); ms < Date.UTC(2300, 0, 1); ms += 86_400_000) {
      const day = ms / 86_400_000;
      const key = new Date(ms).toISOString().slice(0, 10);
      const weekday = new Date(ms).getUTCDay();
      if (dayNumber(key) !== day || dateKeyOfDay(day) !== key || weekdayOfDay(day) !== weekday) {
        mismatches.push(key);
      }
    }
    expect(mismatches).toEqual([]);
  });

  it("start at 1970-01-01, a Thursday, and run backwards too", () => {
    expect([dayNumber("1970-01-01"), weekdayOfDay(0), weekdayOfDay(-1)]).toEqual([0, 4, 3]);
    expect(dateKeyOfDay(-1)).toBe("1969-12-31");
    expect(dayNumber("0001-01-01")).toBe(-719_162);
  });

  it("refuse a malformed key", () => {
    expect(() => dayNumber("2025-1-15")).toThrow('Invalid date key "2025-1-15"');
    expect(() => dayNumber("2025-01-1x")).toThrow('Invalid date key "2025-01-1x"');
  });

  it.each([
    ["2025-01-31", 1, "2025-02-01"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2025-02-28", 1, "2025-03-01"],
    ["2025-12-31", 1, "2026-01-01"],
    ["2025-03-01", -1, "2025-02-28"],
    ["2025-01-15", 365, "2026-01-15"],
  ])("addDays %s %i is %s", (key, days, result) => {
    expect(addDays(key, days)).toBe(result);
  });

  it.each([
    ["2025-01-31", 1, "2025-02-28"],
    ["2024-01-31", 1, "2024-02-29"],
    ["2025-03-31", -1, "2025-02-28"],
    ["2024-02-29", 12, "2025-02-28"],
    ["2025-01-15", -13, "2023-12-15"],
    ["2025-10-31", 4, "2026-02-28"],
    ["2025-05-31", 1, "2025-06-30"],
  ])("addMonthsClamped %s %i is %s", (key, months, result) => {
    expect(addMonthsClamped(key, months)).toBe(result);
  });

  it.each([
    ["2025-01-13", "2025-01-13"],
    ["2025-01-15", "2025-01-13"],
    ["2025-01-19", "2025-01-13"],
    ["2025-01-01", "2024-12-30"],
  ])("weekStart %s is %s", (key, monday) => {
    expect(weekStart(key)).toBe(monday);
    expect(weekDays(key)).toEqual(Array.from({ length: 7 }, (_, i) => addDays(monday, i)));
  });
});

describe("local days and midnight", () => {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  const clockChanges: Record<string, Record<string, number>> = {
    "America/New_York": { "2025-03-09": 23, "2025-11-02": 25 },
    "Europe/London": { "2025-03-30": 23, "2025-10-26": 25 },
  };

  it.each([
    [new Date(2025, 0, 15, 0, 0), "2025-01-15"],
    [new Date(2025, 0, 15, 23, 59, 59, 999), "2025-01-15"],
    [new Date(2025, 2, 9, 23, 30), "2025-03-09"],
    [new Date(2025, 10, 2, 23, 30), "2025-11-02"],
    [new Date(2025, 9, 26, 0, 30), "2025-10-26"],
    [new Date(999, 0, 1, 12, 0), "0999-01-01"],
  ])("localDateKey of %s is %s", (moment, key) => {
    expect(localDateKey(moment)).toBe(key);
  });

  it.each(["2025-01-15", "2025-03-09", "2025-11-02", "2025-03-30", "2025-10-26"])(
    "the day %s lasts as long as the local clock says",
    (key) => {
      const [year, month, day] = key.split("-").map(Number);
      const hours = clockChanges[zone]?.[key] ?? 24;
      expect(msToNextMidnight(new Date(year, month - 1, day))).toBe(hours * HOUR);
    },
  );

  it.each([
    new Date(2025, 2, 9, 1, 59),
    new Date(2025, 2, 9, 3, 0),
    new Date(2025, 2, 9, 23, 59, 59, 999),
    new Date(2025, 10, 2, 0, 30),
    new Date(2025, 10, 2, 12, 0),
    new Date(2025, 2, 30, 0, 30),
    new Date(2025, 9, 26, 22, 15),
    new Date(2025, 11, 31, 18, 0),
  ])("from %s the wait ends at the next local midnight", (moment) => {
    const midnight = new Date(moment.getTime() + msToNextMidnight(moment));
    expect([midnight.getHours(), midnight.getMinutes(), midnight.getSeconds()]).toEqual([0, 0, 0]);
    expect(localDateKey(midnight)).toBe(addDays(localDateKey(moment), 1));
  });
});

describe("monthGrid", () => {
  it("starts on the 1st when it is a Monday", () => {
    const grid = monthGrid(2025, 8);
    expect(grid[0][0]).toEqual({ date: "2025-09-01", inMonth: true });
  });

  it("shows six days of the month before when the 1st is a Sunday", () => {
    const firstRow = monthGrid(2025, 5)[0];
    expect(firstRow.map((cell) => cell.date)).toEqual([
      "2025-05-26",
      "2025-05-27",
      "2025-05-28",
      "2025-05-29",
      "2025-05-30",
      "2025-05-31",
      "2025-06-01",
    ]);
    expect(firstRow.map((cell) => cell.inMonth)).toEqual([
      false,
      false,
      false,
      false,
      false,
      false,
      true,
    ]);
  });

  it("fills four rows with a February of 28 days that begins on a Monday", () => {
    const grid = monthGrid(2021, 1);
    expect(
      grid
        .slice(0, 4)
        .flat()
        .every((cell) => cell.inMonth),
    ).toBe(true);
    expect(
      grid
        .slice(4)
        .flat()
        .map((cell) => cell.date.slice(0, 7)),
    ).toEqual(Array(14).fill("2021-03"));
  });

  it("always holds 6 rows of 7 consecutive days from a Monday", () => {
    for (let month = 0; month < 12 * 30; month++) {
      const year = 2000 + Math.floor(month / 12);
      const cells = monthGrid(year, month % 12).flat();
      expect(cells).toHaveLength(42);
      expect(weekdayOfDay(dayNumber(cells[0].date))).toBe(1);
      cells.forEach((cell, i) => expect(dayNumber(cell.date)).toBe(dayNumber(cells[0].date) + i));
      const inMonth = cells.filter((cell) => cell.inMonth).map((cell) => cell.date);
      expect(inMonth[0]).toBe(`${year}-${String((month % 12) + 1).padStart(2, "0")}-01`);
      expect(addDays(inMonth[inMonth.length - 1], 1).slice(8)).toBe("01");
    }
  });
});

describe("quick dates and repeat choices", () => {
  it.each([
    ["2025-01-19", "2025-01-20", "2025-01-20"],
    ["2025-01-20", "2025-01-21", "2025-01-27"],
    ["2025-01-15", "2025-01-16", "2025-01-20"],
    ["2025-01-25", "2025-01-26", "2025-01-27"],
  ])("on %s: tomorrow %s, next week %s", (today, tomorrow, nextWeek) => {
    expect(quickDates(today)).toEqual([
      { id: "today", date: today },
      { id: "tomorrow", date: tomorrow },
      { id: "next-week", date: nextWeek },
    ]);
  });

  it("offers the five repeat choices", () => {
    expect(repeatChoices()).toStrictEqual([
      { id: "none", label: "None", recurrence: null },
      { id: "day", label: "Every day", recurrence: rule("day", 1) },
      {
        id: "weekday",
        label: "Every weekday",
        recurrence: rule("weekday", 1, { weekdays: [1, 2, 3, 4, 5] }),
      },
      { id: "week", label: "Every week", recurrence: rule("week", 1) },
      { id: "month", label: "Every month", recurrence: rule("month", 1) },
    ]);
  });

  it.each<[RecurrenceRule | null, string]>([
    [null, "none"],
    [rule("day", 1), "day"],
    [rule("weekday", 1, { weekdays: [1, 2, 3, 4, 5] }), "weekday"],
    [rule("weekday", 1, { weekdays: [5, 4, 3, 2, 1] }), "custom"],
    [rule("week", 1), "week"],
    [rule("week", 1, { weekdays: [] }), "week"],
    [rule("month", 1, { dayOfMonth: 31 }), "month"],
    [rule("month", 1), "month"],
    [rule("week", 1, { weekdays: [1] }), "custom"],
    [rule("week", 2), "custom"],
    [rule("day", 1, { fromCompletion: true }), "custom"],
    [rule("day", 1, { dayOfMonth: 5 }), "custom"],
    [rule("month", 3, { dayOfMonth: 5 }), "custom"],
  ])("repeatChoiceOf %j is %s", (recurrence, id) => {
    expect(repeatChoiceOf(recurrence)).toBe(id);
  });

  it("hands out fresh choices that callers may change", () => {
    const [, day] = repeatChoices();
    if (day.recurrence) day.recurrence.interval = 9;
    expect(repeatChoices()[1].recurrence?.interval).toBe(1);
    expect(repeatChoiceOf(rule("day", 1))).toBe("day");
  });
});

describe("time text", () => {
  it.each([
    ["00:00", true],
    ["23:59", true],
    ["09:05", true],
    ["24:00", false],
    ["9:30", false],
    ["09:60", false],
    ["09:3", false],
    [" 09:30", false],
    ["09:30 ", false],
    ["0930", false],
    ["٠٩:٣٠", false],
  ])("isValidTime %j is %s", (text, valid) => {
    expect(isValidTime(text)).toBe(valid);
  });

  it("counts minutes of the day both ways", () => {
    expect([timeToMinutes("00:00"), timeToMinutes("09:30"), timeToMinutes("23:59")]).toEqual([
      0, 570, 1439,
    ]);
    expect([minutesToTime(0), minutesToTime(570), minutesToTime(1439)]).toEqual([
      "00:00",
      "09:30",
      "23:59",
    ]);
  });

  it.each(["24:00", "9:30", "09:60"])("timeToMinutes refuses %j", (text) => {
    expect(() => timeToMinutes(text)).toThrow(`Invalid time "${text}"`);
  });

  it.each([1440, -1, 1.5, Number.NaN])("minutesToTime refuses %s", (minutes) => {
    expect(() => minutesToTime(minutes)).toThrow(`Invalid minutes ${minutes}`);
  });
});

describe("labels", () => {
  it.each([
    ["2025-01-15", false, false, "15 Jan"],
    ["2025-01-15", true, false, "Wed, 15 Jan"],
    ["2026-01-15", false, true, "15 Jan 2026"],
    ["2026-01-01", true, true, "Thu, 1 Jan 2026"],
    ["2025-12-07", true, false, "Sun, 7 Dec"],
  ])("shortDateLabel %s (weekday %s, year %s) is %j", (date, withWeekday, withYear, label) => {
    expect(shortDateLabel(date, withWeekday, withYear)).toBe(label);
  });

  it("writes the long label and the month title in full", () => {
    expect(longDateLabel("2025-01-15")).toBe("Wednesday 15 January 2025");
    expect(longDateLabel("2025-03-01")).toBe("Saturday 1 March 2025");
    expect(monthTitle(2025, 0)).toBe("January 2025");
    expect(monthTitle(2025, 11)).toBe("December 2025");
  });

  const mondays = rule("week", 1, { weekdays: [1] });
  const weekday = rule("weekday", 1, { weekdays: [1, 2, 3, 4, 5] });
  const due = (
    date: string,
    time: string | null = null,
    extra: Partial<DueValue> = {},
  ): DueValue => ({
    date,
    time,
    recurrence: null,
    ...extra,
  });

  it.each<[DueValue | null, string, string]>([
    [null, "2025-01-15", "No date"],
    [due("2025-01-15"), "2025-01-15", "Today"],
    [due("2025-01-16"), "2025-01-15", "Tomorrow"],
    [due("2025-01-14"), "2025-01-15", "Tue, 14 Jan"],
    [due("2025-01-17"), "2025-01-15", "Fri, 17 Jan"],
    [due("2026-01-15"), "2025-01-15", "15 Jan 2026"],
    [due("2024-12-31"), "2025-01-01", "31 Dec 2024"],
    [due("2026-01-01"), "2025-12-31", "Tomorrow"],
    [due("2026-01-02"), "2025-12-31", "2 Jan 2026"],
    [due("2025-01-15", "09:30"), "2025-01-15", "Today 09:30"],
    [
      due("2025-01-15", "09:30", { endTime: "09:45", recurrence: weekday }),
      "2025-01-15",
      "Today 09:30-09:45 · Every weekday",
    ],
    [due("2025-01-20", null, { recurrence: mondays }), "2025-01-15", "Mon, 20 Jan · Custom repeat"],
    [
      due("2025-01-31", null, { recurrence: rule("month", 1, { dayOfMonth: 31 }) }),
      "2025-01-15",
      "Fri, 31 Jan · Every month",
    ],
  ])("dueLabel %j on %s is %j", (value, today, label) => {
    expect(dueLabel(value, today)).toBe(label);
  });

  it.each([
    [0, "0m"],
    [45, "45m"],
    [60, "1h"],
    [90, "1h 30m"],
    [125, "2h 5m"],
    [1439, "23h 59m"],
  ])("durationLabel %i is %j", (minutes, label) => {
    expect(durationLabel(minutes)).toBe(label);
  });

  it.each([
    ["2025-01-14", "2025-01-15", "overdue"],
    ["2024-12-31", "2025-01-01", "overdue"],
    ["2025-01-15", "2025-01-15", "today"],
    ["2025-01-16", "2025-01-15", "tomorrow"],
    ["2026-01-01", "2025-12-31", "tomorrow"],
    ["2025-01-17", "2025-01-15", "week"],
    ["2025-01-21", "2025-01-15", "week"],
    ["2025-01-22", "2025-01-15", "later"],
  ])("dueBucket %s on %s is %s", (date, today, bucket) => {
    expect(dueBucket(date, today)).toBe(bucket);
  });
});
