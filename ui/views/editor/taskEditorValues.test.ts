import { describe, expect, it } from "vitest";
import type { DueValue } from "../../dates/types";
import type { Task } from "../../domain/entities";
import { editDifference } from "../../domain/editDifference";
import {
  dueOutcome,
  editedValues,
  structured,
  withEndTime,
  withStartTime,
  type DialogValues,
} from "./taskEditorValues";

const NOW = new Date(2030, 0, 2, 9, 0);
const DAY: DueValue = { date: "2030-01-05", time: null, recurrence: null };
const TIMED: DueValue = { date: "2030-01-05", time: "09:00", endTime: "10:00", recurrence: null };

const task = (fields: Partial<Task> = {}): Task => ({
  id: "t1",
  title: "Plan",
  projectId: null,
  sectionId: null,
  priority: 4,
  due: DAY,
  completedAt: null,
  createdAt: "2030-01-01T00:00:00.000Z",
  deleted: false,
  description: "",
  ...fields,
});

describe("the due outcome", () => {
  const initial = structured(DAY).text;
  it.each([
    ["the text it opened with", initial, null, { kind: "unchanged" }],
    ["none", "none", null, { kind: "set", due: null }],
    ["No Date", "No Date", null, { kind: "set", due: null }],
    ["an empty text", "  ", null, { kind: "set", due: null }],
    [
      "a date it reads",
      "2030-02-03",
      null,
      { kind: "set", due: { date: "2030-02-03", time: null, recurrence: null } },
    ],
    [
      "words it cannot read",
      "2030-02-03 soonish",
      null,
      { kind: "error", message: 'Could not understand "soonish"' },
    ],
    [
      "a picked value still shown",
      structured(TIMED).text,
      structured(TIMED),
      { kind: "set", due: TIMED },
    ],
  ])("%s", (_name, text, last, expected) => {
    expect(dueOutcome(text, initial, last, NOW)).toEqual(expected);
  });
});

describe("the time fields", () => {
  it("clearing Time removes the start and the end time and keeps the date", () => {
    expect(withStartTime(TIMED, "", "2030-01-02")).toEqual(DAY);
  });

  it("a time on a task without a due value gives it today", () => {
    expect(withStartTime(null, "08:30", "2030-01-02")).toMatchObject({
      date: "2030-01-02",
      time: "08:30",
    });
  });

  it("an end time not after the start waits; a later one is set", () => {
    expect(withEndTime(TIMED, "09:00")).toEqual({ kind: "pending", time: "09:00" });
    expect(withEndTime(TIMED, "11:15")).toEqual({
      kind: "set",
      due: { ...TIMED, endTime: "11:15" },
    });
    expect(withEndTime(DAY, "11:15")).toEqual({ kind: "ignored" });
  });
});

describe("what Save writes", () => {
  const opened = { title: "Plan", priority: 4, projectId: null };
  const untouched: DialogValues = {
    ...opened,
    description: undefined,
    outcome: { kind: "unchanged" },
  };

  it("keeps what another device changed in the fields the user left alone", () => {
    const current = task({
      title: "Plan the trip",
      priority: 1,
      projectId: "p",
      description: "synced",
      due: TIMED,
    });
    expect(editDifference(current, editedValues(current, opened, untouched))).toBeNull();
  });

  it("writes only the fields the user changed", () => {
    const current = task({ title: "Plan the trip", priority: 1 });
    const values = { ...untouched, priority: 2, description: "notes" };
    expect(editDifference(current, editedValues(current, opened, values))).toEqual({
      priority: 2,
      description: "notes",
    });
  });

  it("saves a description of spaces and no-break spaces as empty", () => {
    const current = task({ description: "old" });
    const values = { ...untouched, description: " \u00a0 " };
    expect(editDifference(current, editedValues(current, opened, values))).toEqual({
      description: "",
    });
  });

  it("refuses a blank title", () => {
    const values = { ...untouched, title: "  " };
    expect(() => editDifference(task(), editedValues(task(), opened, values))).toThrow(
      "Title is required",
    );
  });
});
