import { describe, expect, it } from "vitest";
import type { DueValue } from "../dates/types";
import { editDifference, type EditedTask } from "./editDifference";
import type { Task } from "./entities";

const due: DueValue = {
  date: "2025-01-15",
  time: "09:00",
  recurrence: { unit: "week", interval: 1, weekdays: [1, 3], fromCompletion: false },
};

const task: Task = {
  id: "t1",
  title: "Call mom",
  projectId: "home",
  sectionId: "s1",
  priority: 2,
  due,
  completedAt: null,
  createdAt: "2025-01-01T00:00:00.000Z",
  deleted: false,
  description: "Ask about Sunday",
};

const unchanged: EditedTask = {
  title: task.title,
  priority: task.priority,
  projectId: task.projectId,
  description: task.description,
  due: structuredClone(due),
};

const withDue = (over: Record<string, unknown>) =>
  ({ ...structuredClone(due), ...over }) as DueValue;

describe("editDifference", () => {
  it.each<[string, Partial<EditedTask>]>([
    ["nothing edited", {}],
    ["a title with spaces around it", { title: "  Call mom \u00a0" }],
    ["no description among the edited values", { description: undefined }],
    ["a description with spaces around it", { description: " Ask about Sunday\n" }],
    ["an end time of null where the task has none", { due: withDue({ endTime: null }) }],
    ["an empty end time where the task has none", { due: withDue({ endTime: "" }) }],
    ["a key holding undefined", { due: withDue({ extra: undefined }) }],
  ])("returns null for %s", (_case, edited) => {
    expect(editDifference(task, { ...unchanged, ...edited })).toBeNull();
  });

  it.each<[string, Partial<EditedTask>, object]>([
    ["a new title, trimmed", { title: " Call dad " }, { title: "Call dad" }],
    ["a new priority", { priority: 1 }, { priority: 1 }],
    ["another project", { projectId: null }, { projectId: null }],
    ["a new description, trimmed", { description: " Bring cake " }, { description: "Bring cake" }],
    ["a cleared description", { description: "  " }, { description: "" }],
    ["no due value", { due: null }, { due: null }],
    ["another time", { due: withDue({ time: "10:00" }) }, { due: withDue({ time: "10:00" }) }],
    [
      "an end time, as edited",
      { due: withDue({ endTime: "10:00" }) },
      { due: withDue({ endTime: "10:00" }) },
    ],
    [
      "weekdays in another order",
      { due: withDue({ recurrence: { ...due.recurrence!, weekdays: [3, 1] } }) },
      { due: withDue({ recurrence: { ...due.recurrence!, weekdays: [3, 1] } }) },
    ],
    [
      "an object where an array was",
      { due: withDue({ recurrence: { ...due.recurrence!, weekdays: { 0: 1, 1: 3 } as never } }) },
      { due: withDue({ recurrence: { ...due.recurrence!, weekdays: { 0: 1, 1: 3 } as never } }) },
    ],
    ["an extra key", { due: withDue({ note: "x" }) }, { due: withDue({ note: "x" }) }],
  ])("puts %s into the patch", (_case, edited, patch) => {
    expect(editDifference(task, { ...unchanged, ...edited })).toEqual(patch);
  });

  it("keeps the edited due value as it is, not the reduced form", () => {
    const edited = withDue({ time: "11:00", endTime: null });
    expect(editDifference(task, { ...unchanged, due: edited })?.due).toBe(edited);
  });

  it("counts a task's missing description as empty", () => {
    const bare = { ...task, description: undefined as unknown as string };
    expect(editDifference(bare, { ...unchanged, description: "" })).toBeNull();
  });

  it("never puts the section into the patch", () => {
    const patch = editDifference(task, { ...unchanged, projectId: "work", title: "New" });
    expect(patch).toEqual({ title: "New", projectId: "work" });
  });

  it("refuses a blank title with the editor's own message", () => {
    expect(() => editDifference(task, { ...unchanged, title: " \t " })).toThrow(
      new Error("Title is required"),
    );
  });
});
