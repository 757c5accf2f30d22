import { describe, expect, it } from "vitest";
import { isRealDate, splitDateKey } from "./days";
import { parseDuePhrase, parseQuickAdd, parseRecurrencePhrase, readQuickAdd } from "./quickAdd";
import { testRandom } from "./testRandom";
import { isValidTime } from "./time";
import type { DueValue, RecurrenceRule, TimeText } from "./types";

// Wednesday 15 January 2025, 10:00 local time.
const NOW = new Date(2025, 0, 15, 10, 0);
const PROJECTS = [
  { id: "work-id", name: "Work" },
  { id: "home-id", name: "Home" },
];

function due(
  date: string,
  time: TimeText | null = null,
  endTime?: TimeText,
  recurrence: RecurrenceRule | null = null,
): DueValue {
  return endTime === undefined ? { date, time, recurrence } : { date, time, endTime, recurrence };
}

function rule(
  unit: RecurrenceRule["unit"],
  interval: number,
  extra: Partial<RecurrenceRule> = {},
): RecurrenceRule {
  return { unit, interval, ...extra, fromCompletion: extra.fromCompletion ?? false };
}

const WORKWEEK = [1, 2, 3, 4, 5];

describe("parseQuickAdd: worked examples", () => {
  it.each<[string, string, DueValue | null, number, string | null]>([
    ["buy milk tomorrow", "buy milk", due("2025-01-16"), 4, null],
    ["call mom friday 5pm", "call mom", due("2025-01-17", "17:00"), 4, null],
    [
      "report #work p1 every monday",
      "report",
      due("2025-01-20", null, undefined, rule("week", 1, { weekdays: [1] })),
      1,
      "work-id",
    ],
    ["X P2 #Home TODAY", "X", due("2025-01-15"), 2, "home-id"],
    [
      "pay rent every month",
      "pay rent",
      due("2025-01-15", null, undefined, rule("month", 1, { dayOfMonth: 15 })),
      4,
      null,
    ],
    [
      "pay rent every 31st",
      "pay rent",
      due("2025-01-31", null, undefined, rule("month", 1, { dayOfMonth: 31 })),
      4,
      null,
    ],
    [
      "x every 2nd",
      "x",
      due("2025-02-02", null, undefined, rule("month", 1, { dayOfMonth: 2 })),
      4,
      null,
    ],
    [
      "standup every weekday 9:30-9:45",
      "standup",
      due("2025-01-15", "09:30", "09:45", rule("weekday", 1, { weekdays: WORKWEEK })),
      4,
      null,
    ],
    [
      "every! 2 weeks water plants",
      "water plants",
      due("2025-01-15", null, undefined, rule("week", 2, { fromCompletion: true })),
      4,
      null,
    ],
    ["x 9am-5pm", "x", due("2025-01-15", "09:00", "17:00"), 4, null],
    ["x 11pm-12am", "x", due("2025-01-15", "23:00"), 4, null],
    ["x 9-5pm", "x 9-", due("2025-01-15", "17:00"), 4, null],
    ["x 10:00-11", "x -11", due("2025-01-15", "10:00"), 4, null],
    ["x at 5", "x at 5", null, 4, null],
    ["x jan 10", "x", due("2026-01-10"), 4, null],
    ["x feb 29", "x feb 29", null, 4, null],
    ["x thursday jan 20", "x thursday", due("2025-01-20"), 4, null],
    ["x jan 5th 2026-03-03", "x jan 5th", due("2026-03-03"), 4, null],
    ["x next monday", "x", due("2025-01-20"), 4, null],
    ["x wed", "x", due("2025-01-22"), 4, null],
    [
      "x every monday every friday",
      "x every",
      due("2025-01-17", null, undefined, rule("week", 1, { weekdays: [1] })),
      4,
      null,
    ],
    ["x #tomorrow", "x #tomorrow", null, 4, null],
    ["x 17:30pm", "x 17:30pm", null, 4, null],
  ])("%s", (typed, title, expectedDue, priority, projectId) => {
    expect(parseQuickAdd(typed, NOW, PROJECTS)).toStrictEqual({
      title,
      due: expectedDue,
      priority,
      projectId,
    });
  });
});

function titleAndDue(typed: string, now = NOW) {
  const { title, due: parsed } = parseQuickAdd(typed, now, PROJECTS);
  return [title, parsed];
}

describe("parseQuickAdd: tags and priority", () => {
  it.each([
    ["#p1 x", "#p1 x", 4, null],
    ["x #Archived p3", "x #Archived", 3, null],
    ["x #nope #home", "x #nope", 4, "home-id"],
    ["x #work #home", "x #home", 4, "work-id"],
    ["x#work p12 xp1 p0 p5", "x#work p12 xp1 p0 p5", 4, null],
    ["##work", "##work", 4, null],
    ["x #WORK p4 p1", "x p1", 4, "work-id"],
    ["(p2) x", "( ) x", 2, null],
    ["x #home#work", "x #work", 4, "home-id"],
    ["p1#work", "#work", 1, null],
  ])("%j gives title %j", (typed, title, priority, projectId) => {
    const result = parseQuickAdd(typed, NOW, PROJECTS);
    expect([result.title, result.priority, result.projectId]).toEqual([title, priority, projectId]);
  });

  it("takes the first project of a name and never tags a name with a space", () => {
    const projects = [
      { id: "first", name: "Errands" },
      { id: "second", name: "errands" },
      { id: "spaced", name: "Side project" },
    ];
    expect(parseQuickAdd("x #errands", NOW, projects).projectId).toBe("first");
    expect(parseQuickAdd("x #Side project", NOW, projects)).toMatchObject({
      title: "x #Side project",
      projectId: null,
    });
  });

  it("leaves a tag in the title when no project is active", () => {
    expect(parseQuickAdd("x #work", NOW, [])).toMatchObject({ title: "x #work", projectId: null });
  });
});

describe("parseQuickAdd: token boundaries and scanning", () => {
  it.each<[string, string, DueValue | null]>([
    ["tomorrow", "", due("2025-01-16")],
    ["x fridays", "x fridays", null],
    ["x tomorrow_ _today", "x tomorrow_ _today", null],
    ["x (tomorrow), 5pm.", "x ( ), .", due("2025-01-16", "17:00")],
    ["x tomorrow#y 5pm#z", "x #y #z", due("2025-01-16", "17:00")],
    ["x 2025-01-20x 5pmish", "x 2025-01-20x 5pmish", null],
    ["x TOMORROW 5PM", "x", due("2025-01-16", "17:00")],
    ["x next   week", "x", due("2025-01-20")],
    ["x next weekend", "x next weekend", null],
    ["x may", "x may", null],
    ["x month", "x month", null],
    ["x 2025-02-30 2025-03-01", "x 2025-02-30", due("2025-03-01")],
    ["x 2025-01-20 2025-03-01", "x 2025-03-01", due("2025-01-20")],
    ["x 2025-13-01 tomorrow", "x 2025-13-01", due("2025-01-16")],
    ["x feb 30 mar 3", "x feb 30", due("2025-03-03")],
    ["x jan 21nd", "x", due("2025-01-21")],
    ["x jan 123", "x jan 123", null],
    ["x dec 25th", "x", due("2025-12-25")],
    ["x jan 15", "x", due("2025-01-15")],
    ["x jan 14", "x", due("2026-01-14")],
    ["x 25:00 10:00", "x 25:00", due("2025-01-15", "10:00")],
    ["x 9:75 0am 13pm", "x 9:75 0am 13pm", null],
    ["x at 9 am", "x", due("2025-01-15", "09:00")],
    ["x at 9  am", "x at 9 am", null],
    ["x cat 5pm", "x cat", due("2025-01-15", "17:00")],
    ["x 12am 12pm", "x 12pm", due("2025-01-15", "00:00")],
    ["x 12pm", "x", due("2025-01-15", "12:00")],
    ["x #5pm", "x #5pm", null],
  ])("%j gives title %j", (typed, title, expectedDue) => {
    expect(titleAndDue(typed)).toStrictEqual([title, expectedDue]);
  });

  it("trims every kind of white space and collapses inner runs", () => {
    expect(parseQuickAdd("\u00a0a\t\tb  tomorrow\n c\u2028\ufeff", NOW, PROJECTS).title).toBe(
      "a b c",
    );
  });
});

describe("parseQuickAdd: time ranges", () => {
  it.each<[string, string, DueValue | null]>([
    ["x 9:00–10:00", "x", due("2025-01-15", "09:00", "10:00")],
    ["x at 9:00 - 10:30", "x", due("2025-01-15", "09:00", "10:30")],
    ["x 11am-1pm", "x", due("2025-01-15", "11:00", "13:00")],
    ["x 10am-12pm", "x", due("2025-01-15", "10:00", "12:00")],
    ["x 12pm-1pm", "x", due("2025-01-15", "12:00", "13:00")],
    ["x 12am-1am", "x", due("2025-01-15", "00:00", "01:00")],
    ["x 9:30-10:30am", "x", due("2025-01-15", "09:30", "10:30")],
    ["x 9 am-5 pm", "x", due("2025-01-15", "09:00", "17:00")],
    ["x 22:00-00:00", "x", due("2025-01-15", "22:00")],
    ["x 00:00-00:00", "x -00:00", due("2025-01-15", "00:00")],
    ["x 11pm-1am", "x -1am", due("2025-01-15", "23:00")],
    ["x 10-12pm", "x 10-", due("2025-01-15", "12:00")],
    ["x 10:00-9:00", "x -9:00", due("2025-01-15", "10:00")],
    ["x 13:00-2pm", "x -2pm", due("2025-01-15", "13:00")],
    ["x at 10:00-11", "x -11", due("2025-01-15", "10:00")],
    ["x 9-5", "x 9-5", null],
  ])("%j gives title %j", (typed, title, expectedDue) => {
    expect(titleAndDue(typed)).toStrictEqual([title, expectedDue]);
  });

  it("dates a time alone today even when the hour has passed", () => {
    expect(titleAndDue("x 5pm", new Date(2025, 0, 15, 20, 0))).toStrictEqual([
      "x",
      due("2025-01-15", "17:00"),
    ]);
  });
});

describe("parseQuickAdd: recurrence", () => {
  it.each<[string, string, DueValue | null]>([
    ["x every 0 days", "x every 0 days", null],
    ["x every 32nd", "x every 32nd", null],
    [
      "x every 0 days every 2 days",
      "x every 0 days",
      due("2025-01-15", null, undefined, rule("day", 2)),
    ],
    ["x every weekdays", "x every weekdays", null],
    ["x every days", "x every days", null],
    ["x every 2", "x every 2", null],
    ["x every 2 weekdays", "x every 2 weekdays", null],
    ["x #every day", "x #every day", null],
    ["x everyday", "x everyday", null],
    ["x Every Week", "x", due("2025-01-15", null, undefined, rule("week", 1))],
    [
      "x every 3 months",
      "x",
      due("2025-01-15", null, undefined, rule("month", 3, { dayOfMonth: 15 })),
    ],
    ["x every 1 day", "x", due("2025-01-15", null, undefined, rule("day", 1))],
    ["x every 99999 days", "x", due("2025-01-15", null, undefined, rule("day", 99999))],
    ["x every 21th", "x", due("2025-01-21", null, undefined, rule("month", 1, { dayOfMonth: 21 }))],
    [
      "x every! tues",
      "x",
      due("2025-01-21", null, undefined, rule("week", 1, { weekdays: [2], fromCompletion: true })),
    ],
    [
      "x every monday jan 22",
      "x",
      due("2025-01-22", null, undefined, rule("week", 1, { weekdays: [1] })),
    ],
    [
      "x every 15th jan 20",
      "x",
      due("2025-01-20", null, undefined, rule("month", 1, { dayOfMonth: 15 })),
    ],
    [
      "x every month 2025-01-31",
      "x",
      due("2025-01-31", null, undefined, rule("month", 1, { dayOfMonth: 31 })),
    ],
    ["x every day 8am", "x", due("2025-01-15", "08:00", undefined, rule("day", 1))],
  ])("%j gives title %j", (typed, title, expectedDue) => {
    expect(titleAndDue(typed)).toStrictEqual([title, expectedDue]);
  });

  it("skips a number too large to be stored exactly", () => {
    expect(parseRecurrencePhrase("every 99999999999999999 days")).toBeNull();
  });

  // 19 to 25 January 2025 run Sunday to Saturday.
  it.each([
    ["2025-01-19", "2025-01-20", "2025-01-24", "2025-01-22", "2025-01-20"],
    ["2025-01-20", "2025-01-20", "2025-01-24", "2025-01-22", "2025-01-27"],
    ["2025-01-21", "2025-01-21", "2025-01-24", "2025-01-22", "2025-01-27"],
    ["2025-01-22", "2025-01-22", "2025-01-24", "2025-01-29", "2025-01-27"],
    ["2025-01-23", "2025-01-23", "2025-01-24", "2025-01-29", "2025-01-27"],
    ["2025-01-24", "2025-01-24", "2025-01-31", "2025-01-29", "2025-01-27"],
    ["2025-01-25", "2025-01-27", "2025-01-31", "2025-01-29", "2025-01-27"],
  ])(
    "typed on %s: every weekday %s, every friday %s, wednesday %s, next week %s",
    (today, weekday, friday, wednesday, nextWeek) => {
      const { year, month, day } = splitDateKey(today);
      const now = new Date(year, month - 1, day, 9, 0);
      const dateOf = (typed: string) => parseQuickAdd(typed, now, PROJECTS).due?.date;
      expect([
        dateOf("x every weekday"),
        dateOf("x every friday"),
        dateOf("x friday"),
        dateOf("x wednesday"),
        dateOf("x next week"),
      ]).toEqual([weekday, friday, friday, wednesday, nextWeek]);
    },
  );

  it.each([
    ["every 31st", new Date(2025, 1, 10), "2025-02-28", 31],
    ["every 31st", new Date(2024, 1, 10), "2024-02-29", 31],
    ["every 31st", new Date(2025, 1, 28), "2025-02-28", 31],
    ["every 10th", new Date(2025, 0, 18), "2025-02-10", 10],
    ["every 10th", new Date(2025, 0, 10), "2025-01-10", 10],
    ["every 10th", new Date(2025, 11, 18), "2026-01-10", 10],
    ["every 30th", new Date(2025, 0, 31), "2025-02-28", 30],
    ["every month", new Date(2025, 0, 31), "2025-01-31", 31],
  ])("%s typed on %s starts %s", (typed, now, date, dayOfMonth) => {
    expect(parseQuickAdd(typed, now, PROJECTS).due).toStrictEqual(
      due(date, null, undefined, rule("month", 1, { dayOfMonth })),
    );
  });
});

describe("parseQuickAdd: month and day across years", () => {
  it.each([
    ["feb 29", new Date(2024, 0, 15), "2024-02-29"],
    ["feb 29", new Date(2027, 2, 5), "2028-02-29"],
    ["dec 31", new Date(2025, 11, 31, 23, 59), "2025-12-31"],
    ["jan 1", new Date(2025, 11, 31, 23, 59), "2026-01-01"],
    ["apr 31", new Date(2025, 0, 15), null],
  ])("%s typed on %s gives %s", (typed, now, date) => {
    expect(parseQuickAdd(typed, now, PROJECTS).due?.date ?? null).toBe(date);
  });

  it("skips 29 February when the chosen year has none", () => {
    // 1 March 2027: 29 February counts as 1 March, not before today, so 2027 is chosen.
    expect(parseQuickAdd("x feb 29", new Date(2027, 2, 1), PROJECTS).due).toBeNull();
  });
});

describe("parseQuickAdd on the days the clocks change", () => {
  it.each([
    [new Date(2025, 2, 8, 23, 30), "tomorrow", "2025-03-09"],
    [new Date(2025, 2, 9, 0, 30), "tomorrow", "2025-03-10"],
    [new Date(2025, 2, 9, 23, 30), "next week", "2025-03-10"],
    [new Date(2025, 2, 9, 3, 30), "sunday", "2025-03-16"],
    [new Date(2025, 10, 2, 0, 30), "tomorrow", "2025-11-03"],
    [new Date(2025, 10, 2, 23, 30), "every weekday", "2025-11-03"],
    [new Date(2025, 2, 30, 0, 30), "tomorrow", "2025-03-31"],
    [new Date(2025, 2, 30, 23, 30), "today 9pm", "2025-03-30"],
    [new Date(2025, 9, 26, 0, 30), "tomorrow", "2025-10-27"],
    [new Date(2025, 9, 26, 1, 30), "every 26th", "2025-10-26"],
  ])("at %s, %j is %s", (now, typed, date) => {
    expect(parseQuickAdd(typed, now, PROJECTS).due?.date).toBe(date);
  });
});

describe("parseDuePhrase and parseRecurrencePhrase", () => {
  it("reads no tags or priorities, only the due phrase", () => {
    expect(parseDuePhrase("  #work p1  tomorrow ", NOW)).toStrictEqual({
      due: due("2025-01-16"),
      rest: "#work p1",
    });
    expect(parseDuePhrase("nothing here", NOW)).toStrictEqual({ due: null, rest: "nothing here" });
  });

  it("returns null without a phrase and the rule and the tidied rest with one", () => {
    expect(parseRecurrencePhrase("every  other day")).toBeNull();
    expect(parseRecurrencePhrase(" a  every! 3 weeks  b ")).toStrictEqual({
      recurrence: rule("week", 3, { fromCompletion: true }),
      rest: "a b",
    });
  });
});

describe("parseQuickAdd on generated lines", () => {
  const words = [
    "every",
    "every!",
    "2",
    "31st",
    "0",
    "weekday",
    "days",
    "monday",
    "fri",
    "next",
    "week",
    "today",
    "tomorrow",
    "jan",
    "feb",
    "29",
    "10th",
    "2025-02-28",
    "2024-02-29",
    "2025-02-30",
    "9",
    "9:30",
    "12am",
    "5pm",
    "-",
    "–",
    "at",
    "p1",
    "p4",
    "P2",
    "#work",
    "#Home",
    "#",
    "x",
    "buy",
    "_",
    "(",
    ")",
    "17:30pm",
    "00:00",
    "am",
  ];
  const gaps = [" ", "  ", "", "\t", "\u00a0"];

  it("never throws and always returns a well-formed result", () => {
    const random = testRandom(20250115);
    for (let run = 0; run < 3000; run++) {
      let line = "";
      for (let count = random.int(0, 9); count > 0; count--) {
        line += random.pick(words) + random.pick(gaps);
      }
      const now = new Date(2024 + random.int(0, 2), random.int(0, 11), random.int(1, 28), 12);
      const result = parseQuickAdd(line, now, PROJECTS);

      expect(result.title).toBe(result.title.trim().replace(/\s+/g, " "));
      expect([1, 2, 3, 4]).toContain(result.priority);
      const parsed = result.due;
      if (parsed) {
        expect(isRealDate(splitDateKey(parsed.date)), line).toBe(true);
        expect(parsed.time === null || isValidTime(parsed.time), line).toBe(true);
        if (parsed.endTime !== undefined)
          expect(parsed.endTime > (parsed.time ?? ""), line).toBe(true);
      }
    }
  });
});

describe("parseQuickAdd: the phrases people type", () => {
  const monthly = (dayOfMonth: number) => rule("month", 1, { dayOfMonth });
  it.each<[string, string, DueValue | null]>([
    ["x in 3 days", "x", due("2025-01-18")],
    ["x in 2 weeks", "x", due("2025-01-29")],
    ["x in 1 month", "x", due("2025-02-15")],
    ["x IN 1 DAY 5pm", "x", due("2025-01-16", "17:00")],
    ["x in 12 months", "x", due("2026-01-15")],
    ["x within 3 days", "x within 3 days", null],
    ["x in 0 days", "x in 0 days", null],
    ["x in 3 dayss", "x in 3 dayss", null],
    ["x in3 days", "x in3 days", null],
    ["x in 99999999 days", "x in 99999999 days", null],
    ["x next monday", "x", due("2025-01-20")],
    ["x next wednesday", "x", due("2025-01-22")],
    ["x next sunday", "x", due("2025-01-19")],
    ["x Next  Fri", "x", due("2025-01-17")],
    ["x next mondays", "x next mondays", null],
    ["x next week", "x", due("2025-01-20")],
    ["x this friday", "x", due("2025-01-17")],
    ["x this fridays", "x this fridays", null],
    ["x this week", "x this week", null],
    ["x noon", "x", due("2025-01-15", "12:00")],
    ["x at noon tomorrow", "x", due("2025-01-16", "12:00")],
    ["x afternoon", "x afternoon", null],
    ["x #noon", "x #noon", null],
    ["x noons", "x noons", null],
    ["x noon 5pm", "x 5pm", due("2025-01-15", "12:00")],
    ["x at 5", "x at 5", null],
    ["x on the 1st", "x", due("2025-02-01")],
    ["x on the 15th", "x", due("2025-01-15")],
    ["x on the 14th", "x", due("2025-02-14")],
    ["x On The 31st", "x", due("2025-01-31")],
    ["x on the 22th", "x", due("2025-01-22")],
    ["x on the 32nd", "x on the 32nd", null],
    ["x on the 0th", "x on the 0th", null],
    ["x on the 1", "x on the 1", null],
    ["x upon the 1st", "x upon the 1st", null],
    ["x friday on the 5th", "x friday", due("2025-02-05")],
    ["x on the 1st jan 5", "x on the 1st", due("2026-01-05")],
    ["pay rent on the 1st every month", "pay rent", due("2025-02-01", null, undefined, monthly(1))],
    ["every month on the 20th x", "x", due("2025-01-20", null, undefined, monthly(20))],
  ])("%j gives title %j", (typed, title, expectedDue) => {
    expect(titleAndDue(typed)).toStrictEqual([title, expectedDue]);
  });

  it.each<[Date, string, string]>([
    [new Date(2025, 0, 31, 9), "in 1 month", "2025-02-28"],
    [new Date(2024, 0, 31, 9), "in 1 month", "2024-02-29"],
    [new Date(2025, 11, 20, 9), "in 2 weeks", "2026-01-03"],
    [new Date(2025, 1, 10, 9), "on the 31st", "2025-03-31"],
    [new Date(2025, 1, 10, 9), "on the 29th", "2025-03-29"],
    [new Date(2024, 1, 10, 9), "on the 29th", "2024-02-29"],
    [new Date(2025, 11, 20, 9), "on the 2nd", "2026-01-02"],
    [new Date(2025, 2, 9, 23, 30), "in 1 day", "2025-03-10"],
    [new Date(2025, 9, 26, 0, 30), "in 1 week", "2025-11-02"],
    [new Date(2025, 0, 20, 9), "next monday", "2025-01-27"],
    [new Date(2025, 0, 19, 9), "this sunday", "2025-01-26"],
  ])("typed on %s, %j falls on %s", (now, typed, date) => {
    expect(titleAndDue(`x ${typed}`, now)).toStrictEqual(["x", due(date)]);
  });
});

describe("readQuickAdd", () => {
  it("gives the place of every phrase it took", () => {
    const line = "buy milk tomorrow 5pm #Home p1 every week";
    const { result, spans } = readQuickAdd(line, NOW, PROJECTS);
    expect(result).toStrictEqual(parseQuickAdd(line, NOW, PROJECTS));
    expect(spans.map(({ kind, start, end }) => [kind, line.slice(start, end)])).toEqual([
      ["date", "tomorrow"],
      ["time", "5pm"],
      ["project", "#Home"],
      ["priority", "p1"],
      ["recurrence", "every week"],
    ]);
  });

  it("takes nothing from a line without phrases", () => {
    expect(readQuickAdd("x at 5 #nope p0", NOW, PROJECTS).spans).toEqual([]);
  });

  it("leaves the title when the spans are blanked out, on generated lines", () => {
    const words = ["every", "2", "days", "next", "monday", "noon", "on", "the", "1st", "in"];
    const extra = ["3", "weeks", "this", "fri", "5pm", "9-10am", "#work", "p2", "x", "jan"];
    const random = testRandom(20250116);
    for (let run = 0; run < 2000; run++) {
      let line = "";
      for (let count = random.int(0, 9); count > 0; count--) {
        line += random.pick([...words, ...extra]) + random.pick([" ", "  ", ""]);
      }
      const { result, spans } = readQuickAdd(line, NOW, PROJECTS);
      // A phrase may close over one taken before it ("jan p2 2"), so spans can nest.
      let blanked = line;
      for (const { start, end } of spans) {
        blanked = blanked.slice(0, start) + " ".repeat(end - start) + blanked.slice(end);
      }
      expect(blanked.trim().replace(/\s+/g, " "), line).toBe(result.title);
    }
  });
});
