import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { DueValue } from "../dates/types";
import {
  isStrictlyIncreasing,
  NOW_ISO,
  openDomainFixture,
  rows,
  writeChecks,
  type DomainFixture,
} from "./testing/domainFixture";
import type { TaskPatch } from "./taskOperations";

let f: DomainFixture;

beforeEach(async () => {
  f = await openDomainFixture();
  await f.seed({
    projects: [
      { id: "home" },
      { id: "work" },
      { id: "shelf", archived: true },
      { id: "on-shelf", parentId: "shelf" },
      { id: "bin", deleted: true },
      { id: "in-bin", parentId: "bin" },
    ],
    sections: [
      { id: "s-home", projectId: "home" },
      { id: "s-work", projectId: "work" },
      { id: "s-gone", projectId: "home", deleted: true },
    ],
    tasks: [
      { id: "t1", projectId: "home", sectionId: "s-home", due: null, completedAt: null },
      { id: "done", completedAt: "2025-01-10T08:00:00.000Z" },
      { id: "trashed", deleted: true },
    ],
  });
});
afterEach(() => f.close());

const daily = (date: string, interval = 1): DueValue => ({
  date,
  time: "09:00",
  endTime: "09:30",
  recurrence: { unit: "day", interval, fromCompletion: false },
});

const { expectRefused } = writeChecks(() => f);

describe("addTask", () => {
  it("writes seven changes in order, with the title trimmed", async () => {
    const id = await f.domain.addTask({
      title: "  buy milk \u00a0",
      projectId: null,
      priority: 2,
      due: daily("2025-01-15"),
    });
    const written = await f.written();
    expect(rows(written)).toEqual([
      ["task", id, "title", "buy milk"],
      ["task", id, "projectId", null],
      ["task", id, "priority", 2],
      ["task", id, "due", daily("2025-01-15")],
      ["task", id, "completedAt", null],
      ["task", id, "createdAt", NOW_ISO],
      ["task", id, "deleted", false],
    ]);
    expect(isStrictlyIncreasing(written)).toBe(true);
    expect((await f.state()).tasks.get(id)).toMatchObject({ title: "buy milk", priority: 2 });
  });

  it("adds the section and the trimmed description last, nine changes in all", async () => {
    const id = await f.domain.addTask({
      title: "plan",
      projectId: "home",
      sectionId: "s-home",
      priority: 4,
      due: null,
      description: `  ${"d".repeat(5000)}\n`,
    });
    const written = rows(await f.written());
    expect(written.map(([, , field]) => field)).toEqual([
      "title",
      "projectId",
      "priority",
      "due",
      "completedAt",
      "createdAt",
      "deleted",
      "sectionId",
      "description",
    ]);
    expect(written.slice(7)).toEqual([
      ["task", id, "sectionId", "s-home"],
      ["task", id, "description", "d".repeat(5000)],
    ]);
  });

  it("leaves out an empty description and a null section", async () => {
    await f.domain.addTask({
      title: "x",
      projectId: "home",
      sectionId: null,
      priority: 4,
      due: null,
      description: "   ",
    });
    expect(await f.written()).toHaveLength(7);
  });

  it.each([
    ["a blank title", { title: " \u2028 " }, "Task title is required"],
    [
      "a description over 5000",
      { description: "d".repeat(5001) },
      "Description is at most 5000 characters",
    ],
    ["a description that is not text", { description: 42 }, "Description must be text"],
    ["an unknown project", { projectId: "nope" }, "Unknown project: nope"],
    ["an archived project", { projectId: "shelf" }, "Unknown project: shelf"],
    ["a project inside an archived one", { projectId: "on-shelf" }, "Unknown project: on-shelf"],
    ["a deleted project", { projectId: "bin" }, "Unknown project: bin"],
    ["a project inside a deleted one", { projectId: "in-bin" }, "Unknown project: in-bin"],
    [
      "a section of another project",
      { projectId: "home", sectionId: "s-work" },
      "Unknown section: s-work",
    ],
    [
      "a section without a project",
      { projectId: null, sectionId: "s-home" },
      "Unknown section: s-home",
    ],
    ["a deleted section", { projectId: "home", sectionId: "s-gone" }, "Unknown section: s-gone"],
    ["an unknown section", { projectId: "home", sectionId: "s?" }, "Unknown section: s?"],
    [
      "an end time before the start",
      { due: { date: "2025-01-20", time: "10:00", endTime: "09:00", recurrence: null } },
      "End time must be after the start time",
    ],
  ])("refuses %s", async (_case, over, message) => {
    const input = { title: "x", projectId: null, priority: 4 as const, due: null, ...over };
    await expectRefused(() => f.domain.addTask(input as never), message);
  });
});

describe("completeTask", () => {
  it("moves a recurring task on instead of completing it", async () => {
    await f.seed({ tasks: [{ id: "daily", due: daily("2025-01-15") }] });
    await f.domain.completeTask("daily", "2025-01-15");
    expect(rows(await f.written())).toEqual([["task", "daily", "due", daily("2025-01-16")]]);
    expect((await f.state()).tasks.get("daily")).toMatchObject({
      completedAt: null,
      due: daily("2025-01-16"),
    });
  });

  it.each([
    ["a rule that does not roll", daily("2025-01-15", 0)],
    ["no recurrence", { date: "2025-01-15", time: null, recurrence: null }],
    ["no due value", null],
  ])("completes a task with %s", async (_case, due) => {
    await f.seed({ tasks: [{ id: "once", due }] });
    await f.domain.completeTask("once", "2025-01-15");
    expect(rows(await f.written())).toEqual([["task", "once", "completedAt", NOW_ISO]]);
  });

  it("writes the completion again on a completed task, and on a deleted one", async () => {
    await f.domain.completeTask("done", "2025-01-15");
    await f.domain.completeTask("trashed", "2025-01-15");
    expect(rows(await f.written())).toEqual([
      ["task", "done", "completedAt", NOW_ISO],
      ["task", "trashed", "completedAt", NOW_ISO],
    ]);
  });

  it.each([
    ["2025-02-30", "Invalid date: 2025-02-30"],
    ["2025-13-01", "Invalid date: 2025-13-01"],
    ["2025-1-05", "Invalid date: 2025-1-05"],
    ["", "Invalid date: "],
  ])("refuses the date %j", async (date, message) => {
    await expectRefused(() => f.domain.completeTask("t1", date), message);
  });

  it("refuses an unknown task", async () => {
    await expectRefused(() => f.domain.completeTask("nope", "2025-01-15"), "Unknown task: nope");
  });
});

describe("uncompleteTask", () => {
  it("clears the completion, and writes nothing for an open task", async () => {
    await f.domain.uncompleteTask("done");
    const version = f.log.version();
    await f.domain.uncompleteTask("t1");
    expect(f.log.version()).toBe(version);
    expect(rows(await f.written())).toEqual([["task", "done", "completedAt", null]]);
  });

  it("refuses an unknown task", async () => {
    await expectRefused(() => f.domain.uncompleteTask("nope"), "Unknown task: nope");
  });
});

describe("editTask", () => {
  it.each<[string, TaskPatch, [string, unknown][]]>([
    [
      "a new project clears the section",
      { projectId: "work" },
      [
        ["projectId", "work"],
        ["sectionId", null],
      ],
    ],
    ["the same project keeps it", { projectId: "home" }, [["projectId", "home"]]],
    [
      "moving to the Inbox clears it",
      { projectId: null },
      [
        ["projectId", null],
        ["sectionId", null],
      ],
    ],
    [
      "a new project with its own section",
      { projectId: "work", sectionId: "s-work" },
      [
        ["projectId", "work"],
        ["sectionId", "s-work"],
      ],
    ],
    ["a section of the current project", { sectionId: "s-home" }, [["sectionId", "s-home"]]],
    ["no section", { sectionId: null }, [["sectionId", null]]],
    [
      "every field, in the fixed order",
      {
        description: "  note ",
        due: { date: "2025-01-20", time: null, recurrence: null },
        priority: 1,
        sectionId: null,
        projectId: "work",
        title: " renamed ",
      },
      [
        ["title", "renamed"],
        ["projectId", "work"],
        ["sectionId", null],
        ["priority", 1],
        ["due", { date: "2025-01-20", time: null, recurrence: null }],
        ["description", "note"],
      ],
    ],
    [
      "unchanged values all the same",
      { title: "t1", priority: 4 },
      [
        ["title", "t1"],
        ["priority", 4],
      ],
    ],
  ])("%s", async (_case, patch, expected) => {
    await f.domain.editTask("t1", patch);
    const written = await f.written();
    expect(rows(written)).toEqual(expected.map(([field, value]) => ["task", "t1", field, value]));
    expect(isStrictlyIncreasing(written)).toBe(true);
  });

  it("appends an empty batch for an empty patch", async () => {
    const version = f.log.version();
    await f.domain.editTask("t1", {});
    expect(f.log.version()).toBe(version + 1);
    expect(await f.written()).toEqual([]);
  });

  it.each<[string, TaskPatch, string]>([
    ["priority 0", { priority: 0 }, "Invalid priority: 0"],
    ["priority 5", { priority: 5 }, "Invalid priority: 5"],
    ["priority 2.5", { priority: 2.5 }, "Invalid priority: 2.5"],
    ["a blank title", { title: "   " }, "Task title is required"],
    [
      "a description over 5000",
      { description: "x".repeat(5001) },
      "Description is at most 5000 characters",
    ],
    ["a section of another project", { sectionId: "s-work" }, "Unknown section: s-work"],
    [
      "a section of the old project",
      { projectId: "work", sectionId: "s-home" },
      "Unknown section: s-home",
    ],
    ["a section in the Inbox", { projectId: null, sectionId: "s-home" }, "Unknown section: s-home"],
    ["a deleted section", { sectionId: "s-gone" }, "Unknown section: s-gone"],
    // values the reader would ignore: the edit would seem to work and show nothing
    ["a project that does not exist", { projectId: "nowhere" }, "Unknown project: nowhere"],
    ["a deleted project", { projectId: "bin" }, "Unknown project: bin"],
    ["a project inside an archived one", { projectId: "on-shelf" }, "Unknown project: on-shelf"],
    [
      "an end time before the start",
      { due: { date: "2025-01-20", time: "10:00", endTime: "09:00", recurrence: null } },
      "End time must be after the start time",
    ],
    [
      "an end time without a start",
      { due: { date: "2025-01-20", time: null, endTime: "09:00", recurrence: null } },
      "End time needs a start time",
    ],
    [
      "a due value without a time",
      { due: { date: "2025-01-20", recurrence: null } as never },
      "A due value needs a time, or null for none",
    ],
    [
      "a due value without a rule",
      { due: { date: "2025-01-20", time: null } as never },
      "A due value needs a recurrence rule, or null for none",
    ],
    [
      "a badly formed date",
      { due: { date: "20-1-2025", time: null, recurrence: null } },
      "Invalid due date: 20-1-2025",
    ],
    [
      "an hour past 23",
      { due: { date: "2025-01-20", time: "24:00", recurrence: null } },
      'Invalid time "24:00"',
    ],
    ["a due value that is not an object", { due: "tomorrow" as never }, "Invalid due value"],
  ])("refuses %s", async (_case, patch, message) => {
    await expectRefused(() => f.domain.editTask("t1", patch), message);
  });

  it("refuses an unknown task before anything else", async () => {
    await expectRefused(() => f.domain.editTask("nope", { priority: 9 }), "Unknown task: nope");
  });
});

describe("deleteTask", () => {
  it("writes deleted true, also for a task already deleted", async () => {
    await f.domain.deleteTask("t1");
    await f.domain.deleteTask("trashed");
    expect(rows(await f.written())).toEqual([
      ["task", "t1", "deleted", true],
      ["task", "trashed", "deleted", true],
    ]);
  });

  it("refuses an unknown task", async () => {
    await expectRefused(() => f.domain.deleteTask("nope"), "Unknown task: nope");
  });
});
