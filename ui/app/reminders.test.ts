import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DueValue } from "../dates/types";
import { emptyState, type Project, type State, type Task } from "../domain/entities";
import { createReminderScheduler, remindersOf, type ReminderDeps } from "./reminders";

const pad = (n: number) => String(n).padStart(2, "0");
const dateKey = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const timeText = (d: Date) => `${pad(d.getHours())}:${pad(d.getMinutes())}`;

/** A due value at the local minute `ms` from now (which starts on a whole minute). */
function dueIn(ms: number, extra: Partial<DueValue> = {}): DueValue {
  const at = new Date(Date.now() + ms);
  return { date: dateKey(at), time: timeText(at), recurrence: null, ...extra };
}

function task(id: string, fields: Partial<Task>): Task {
  return {
    id,
    title: id,
    projectId: null,
    sectionId: null,
    priority: 4,
    due: null,
    completedAt: null,
    createdAt: "2026-01-01T00:00:00.000Z",
    deleted: false,
    description: "",
    ...fields,
  };
}

function stateOf(tasks: Task[], projects: Project[] = []): State {
  return {
    ...emptyState(),
    tasks: new Map(tasks.map((t) => [t.id, t])),
    projects: new Map(projects.map((p) => [p.id, p])),
  };
}

function scheduler(permission = true) {
  const shown: string[] = [];
  const deps: ReminderDeps = {
    requestPermission: vi.fn(async () => permission),
    notify: (text) => void shown.push(text),
    setTimeout: (cb, ms) => setTimeout(cb, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    setInterval: (cb, ms) => setInterval(cb, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
    now: () => new Date(),
  };
  return { reminders: createReminderScheduler(deps), shown, deps };
}

const MIN = 60_000;
const HOUR = 60 * MIN;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 5, 10, 9, 0, 0, 0));
});
afterEach(() => vi.useRealTimers());

describe("which reminders are armed now", () => {
  // Built lazily: the fake clock is set only when each test starts.
  const cases: [string, () => Partial<Task>, boolean][] = [
    ["due in one minute", () => ({ due: dueIn(MIN) }), true],
    ["due in 23 h 59 min", () => ({ due: dueIn(24 * HOUR - MIN) }), true],
    ["due in 24 h 1 min", () => ({ due: dueIn(24 * HOUR + MIN) }), false],
    ["already past", () => ({ due: dueIn(-MIN) }), false],
    [
      "recurring, next time in an hour",
      () => ({
        due: dueIn(HOUR, { recurrence: { unit: "day", interval: 1, fromCompletion: false } }),
      }),
      true,
    ],
    ["completed", () => ({ due: dueIn(MIN), completedAt: "2026-06-10T08:00:00.000Z" }), false],
    ["deleted", () => ({ due: dueIn(MIN), deleted: true }), false],
    [
      "date without a time",
      () => ({ due: { date: "2026-06-10", time: null, recurrence: null } }),
      false,
    ],
    ["time 24:00", () => ({ due: { date: "2026-06-10", time: "24:00", recurrence: null } }), false],
    ["31 April", () => ({ due: { date: "2026-04-31", time: "10:00", recurrence: null } }), false],
  ];
  it.each(cases)("%s", async (_name, fields, armed) => {
    const { reminders } = scheduler();
    await reminders.apply(stateOf([task("t", fields())]));
    expect(reminders.activeKeys().length).toBe(armed ? 1 : 0);
  });

  it("a task in an archived project has none", async () => {
    const project: Project = {
      id: "p",
      name: "P",
      deleted: false,
      parentId: null,
      favorite: false,
      archived: true,
      order: 1,
      color: null,
      description: "",
    };
    const { reminders } = scheduler();
    await reminders.apply(stateOf([task("t", { due: dueIn(MIN), projectId: "p" })], [project]));
    expect(reminders.activeKeys()).toEqual([]);
  });
});

describe("showing", () => {
  it("shows a reminder once at its time, with the task's title", async () => {
    const { reminders, shown } = scheduler();
    const state = stateOf([task("t", { title: "call mom", due: dueIn(5 * MIN) })]);
    await reminders.apply(state);
    vi.advanceTimersByTime(5 * MIN - 1);
    expect(shown).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(shown).toEqual(["call mom"]);
    await reminders.apply(state);
    reminders.reconcile();
    vi.advanceTimersByTime(HOUR);
    expect(shown).toEqual(["call mom"]);
  });

  it("completing before the time cancels; editing the time re-arms at the new time", async () => {
    const { reminders, shown } = scheduler();
    await reminders.apply(
      stateOf([task("a", { due: dueIn(5 * MIN) }), task("b", { due: dueIn(5 * MIN) })]),
    );
    await reminders.apply(
      stateOf([
        task("a", { due: dueIn(5 * MIN), completedAt: "2026-06-10T07:00:00.000Z" }),
        task("b", { due: dueIn(20 * MIN) }),
      ]),
    );
    vi.advanceTimersByTime(10 * MIN);
    expect(shown).toEqual([]);
    vi.advanceTimersByTime(10 * MIN);
    expect(shown).toEqual(["b"]);
  });

  it("a renamed task after its reminder was shown is not shown again", async () => {
    const { reminders, shown } = scheduler();
    await reminders.apply(stateOf([task("t", { title: "old", due: dueIn(MIN) })]));
    vi.advanceTimersByTime(MIN);
    await reminders.apply(stateOf([task("t", { title: "new", due: dueIn(-1) })]));
    vi.advanceTimersByTime(HOUR);
    expect(shown).toEqual(["old"]);
  });

  it("a reminder 30 hours ahead is armed by a later re-check", async () => {
    const { reminders, shown } = scheduler();
    await reminders.apply(stateOf([task("t", { due: dueIn(30 * HOUR) })]));
    expect(reminders.activeKeys()).toEqual([]);
    vi.advanceTimersByTime(7 * HOUR);
    expect(reminders.activeKeys().length).toBe(1);
    vi.advanceTimersByTime(23 * HOUR);
    expect(shown).toEqual(["t"]);
  });

  it("after sleeping past the time, the next check shows it once", async () => {
    const { reminders, shown } = scheduler();
    await reminders.apply(stateOf([task("t", { due: dueIn(5 * MIN) })]));
    // The clock jumps ahead without the timer running, as after a suspend.
    vi.setSystemTime(Date.now() + 2 * HOUR);
    reminders.reconcile();
    reminders.reconcile();
    expect(shown).toEqual(["t"]);
  });

  it("without permission nothing is armed and the user is asked once", async () => {
    const { reminders, deps } = scheduler(false);
    const state = stateOf([task("t", { due: dueIn(MIN) })]);
    await reminders.apply(state);
    await reminders.apply(state);
    expect(reminders.activeKeys()).toEqual([]);
    expect(deps.requestPermission).toHaveBeenCalledTimes(1);
  });

  it("stop cancels every timer", async () => {
    const { reminders, shown } = scheduler();
    await reminders.apply(stateOf([task("t", { due: dueIn(MIN) })]));
    reminders.stop();
    vi.advanceTimersByTime(HOUR);
    expect(shown).toEqual([]);
  });
});

it("reminders on a clock-change day fall at the local wall time", () => {
  // 29 March 2026: clocks go forward in Europe, 8 March in North America; in any
  // zone the reminder is the local 10:00 of that day.
  for (const date of ["2026-03-08", "2026-03-29", "2026-10-25", "2026-11-01"]) {
    const state = stateOf([task("t", { due: { date, time: "10:00", recurrence: null } })]);
    const [reminder] = remindersOf(state, new Date(2026, 0, 1));
    expect([reminder.at.getHours(), reminder.at.getMinutes(), dateKey(reminder.at)]).toEqual([
      10,
      0,
      date,
    ]);
  }
});
