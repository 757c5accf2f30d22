import { describe, expect, it } from "vitest";
import type { Task } from "./entities";
import { layoutTimeBlocks } from "./timeBlocks";

const task = (id: string, time: string | null, endTime?: string): Task => ({
  id,
  title: id,
  projectId: null,
  sectionId: null,
  priority: 4,
  due: { date: "2025-06-10", time, recurrence: null, ...(endTime ? { endTime } : {}) },
  completedAt: null,
  createdAt: "",
  deleted: false,
  description: "",
});

const layout = (tasks: Task[]) =>
  layoutTimeBlocks(tasks).map((b) => [b.task.id, b.startMin, b.endMin, b.column, b.columns]);

describe("layoutTimeBlocks", () => {
  it("puts overlapping blocks side by side and starts a new cluster after them", () => {
    expect(layout([task("c", "10:00"), task("b", "09:30"), task("a", "09:00", "10:00")])).toEqual([
      ["a", 540, 600, 0, 2],
      ["b", 570, 600, 1, 2],
      ["c", 600, 630, 0, 1],
    ]);
  });

  it("reuses a freed column within a cluster and counts the columns it used", () => {
    // a spans the morning; b ends before d starts, so d takes b's column.
    expect(
      layout([
        task("a", "08:00", "12:00"),
        task("b", "08:00", "09:00"),
        task("c", "08:30", "09:30"),
        task("d", "09:00", "10:00"),
      ]),
    ).toEqual([
      ["a", 480, 720, 0, 3],
      ["b", 480, 540, 1, 3],
      ["c", 510, 570, 2, 3],
      ["d", 540, 600, 1, 3],
    ]);
  });

  it("sorts equal starts longer first, then by id, and skips tasks without a time", () => {
    expect(
      layout([
        task("z", "09:00"),
        task("y", "09:00"),
        task("long", "09:00", "11:00"),
        task("x", null),
      ]),
    ).toEqual([
      ["long", 540, 660, 0, 3],
      ["y", 540, 570, 1, 3],
      ["z", 540, 570, 2, 3],
    ]);
    const undated = { ...task("u", null), due: null };
    expect(layoutTimeBlocks([undated])).toEqual([]);
  });

  it("ends a late block at midnight", () => {
    expect(layout([task("late", "23:50")])).toEqual([["late", 1430, 1440, 0, 1]]);
  });
});
