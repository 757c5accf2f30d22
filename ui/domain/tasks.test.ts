import { describe, expect, it } from "vitest";
import {
  completedTasks,
  inboxTasks,
  liveTasks,
  openTasks,
  projectBoard,
  projectSections,
  projectTasks,
  tasksDueAfter,
  tasksDueBy,
  todayGroups,
} from "./tasks";
import { buildState } from "./testing/states";

const TODAY = "2025-06-10";
const due = (date: string, time: string | null = null, endTime?: string) => ({
  date,
  time,
  recurrence: null,
  ...(endTime ? { endTime } : {}),
});
const ids = (items: readonly { id: string }[]) => items.map((item) => item.id);

const state = buildState({
  projects: [
    { id: "home" },
    { id: "homeChild", parentId: "home" },
    { id: "homeArch", parentId: "home", archived: true },
    { id: "arch", archived: true },
    { id: "underArch", parentId: "arch" },
    { id: "gone", deleted: true },
    { id: "underGone", parentId: "gone" },
  ],
  sections: [
    { id: "s1", projectId: "home", createdAt: "2025-01-02" },
    { id: "s0", projectId: "home", createdAt: "2025-01-01" },
    { id: "sB", projectId: "home", createdAt: "2025-01-01" },
    { id: "sDel", projectId: "home", deleted: true },
    { id: "sOther", projectId: "arch" },
    { id: "sGone", projectId: "gone" },
  ],
  tasks: [
    { id: "inboxToday", due: due(TODAY), createdAt: "2025-01-05" },
    { id: "inboxNoDate", createdAt: "2025-01-01" },
    { id: "inboxDone", completedAt: "2025-06-01T10:00:00.000Z" },
    { id: "overdue", projectId: "home", due: due("2025-06-09", "08:00") },
    { id: "timed", projectId: "home", due: due(TODAY, "09:00"), sectionId: "s1" },
    { id: "allDay", projectId: "home", due: due(TODAY), sectionId: "s0", priority: 1 },
    { id: "tomorrow", projectId: "home", due: due("2025-06-11") },
    { id: "child", projectId: "homeChild", due: due(TODAY) },
    { id: "childArch", projectId: "homeArch", due: due(TODAY) },
    { id: "archived", projectId: "underArch", due: due(TODAY) },
    { id: "archivedLater", projectId: "underArch", due: due("2025-07-01") },
    { id: "goneTask", projectId: "underGone", due: due(TODAY) },
    { id: "nowhere", projectId: "nope", due: due(TODAY, "07:00") },
    { id: "deleted", due: due(TODAY), deleted: true },
    { id: "inDeletedSection", projectId: "home", sectionId: "sDel" },
    { id: "inOtherSection", projectId: "home", sectionId: "sOther" },
    { id: "doneOld", projectId: "home", completedAt: "2025-05-01T10:00:00.000Z" },
    { id: "doneNewB", projectId: "home", completedAt: "2025-06-01T10:00:00.000Z" },
    { id: "doneNewA", projectId: "home", completedAt: "2025-06-01T10:00:00.000Z" },
    { id: "doneArch", projectId: "underArch", completedAt: "2025-06-01T10:00:00.000Z" },
  ],
});

describe("live and open tasks", () => {
  it("hides deleted tasks and tasks of gone projects, keeps those of missing projects", () => {
    const live = ids(liveTasks(state));
    expect(live).toEqual(expect.arrayContaining(["nowhere", "archived", "doneArch", "inboxDone"]));
    expect(live).not.toContain("deleted");
    expect(live).not.toContain("goneTask");
    expect(live).toHaveLength(state.tasks.size - 2);
  });

  it("sorts by due date and time, all-day first, then creation and id; priority plays no part", () => {
    const listed = buildState({
      tasks: [
        { id: "none-b", createdAt: "2025-01-01" },
        { id: "none-a", createdAt: "2025-01-01" },
        { id: "none-early", createdAt: "2024-01-01", priority: 1 },
        { id: "d2-timed", due: due("2025-01-02", "08:00") },
        { id: "d2-allday", due: due("2025-01-02"), createdAt: "2030-01-01" },
        { id: "d1-late", due: due("2025-01-01", "23:00") },
        { id: "d1-early-old", due: due("2025-01-01", "06:00"), createdAt: "2020-01-01" },
        { id: "d1-early-new", due: due("2025-01-01", "06:00"), createdAt: "2021-01-01" },
      ],
    });
    expect(ids(openTasks(listed, () => true))).toEqual([
      "d1-early-old",
      "d1-early-new",
      "d1-late",
      "d2-allday",
      "d2-timed",
      "none-early",
      "none-a",
      "none-b",
    ]);
  });

  it("selects the inbox, the due lists and a project's open tasks", () => {
    expect(ids(inboxTasks(state))).toEqual(["inboxToday", "inboxNoDate"]);
    expect(ids(tasksDueBy(state, TODAY))).toEqual([
      "overdue",
      "allDay",
      "child",
      "inboxToday",
      "nowhere",
      "timed",
    ]);
    expect(ids(tasksDueAfter(state, TODAY))).toEqual(["tomorrow"]);
    expect(ids(projectTasks(state, "home"))).toEqual([
      "overdue",
      "allDay",
      "timed",
      "tomorrow",
      "inDeletedSection",
      "inOtherSection",
    ]);
    expect(ids(projectTasks(state, "underArch"))).toEqual(["archived", "archivedLater"]);
  });
});

describe("todayGroups", () => {
  it("splits overdue, all-day and timed tasks, leaving out archived and completed ones", () => {
    const groups = todayGroups(state, TODAY);
    expect(ids(groups.overdue)).toEqual(["overdue"]);
    expect(ids(groups.allDay)).toEqual(["allDay", "child", "inboxToday"]);
    expect(ids(groups.timeBlocked)).toEqual(["nowhere", "timed"]);
  });

  it("filters by a project and its visible sub-projects", () => {
    const groups = todayGroups(state, TODAY, "home");
    expect(ids(groups.overdue)).toEqual(["overdue"]);
    expect(ids(groups.allDay)).toEqual(["allDay", "child"]);
    expect(ids(groups.timeBlocked)).toEqual(["timed"]);
  });

  it("orders by date, time, then title in name order, then id", () => {
    const named = buildState({
      tasks: [
        { id: "t1", title: "beta", due: due(TODAY) },
        { id: "t2", title: "Alpha", due: due(TODAY) },
        { id: "t0", title: "alpha", due: due(TODAY) },
        { id: "t3", title: "alpha", due: due(TODAY) },
        { id: "t4", title: "aardvark", due: due(TODAY, "10:00") },
      ],
    });
    expect(ids(todayGroups(named, TODAY).allDay)).toEqual(["t0", "t3", "t2", "t1"]);
  });
});

describe("completed tasks", () => {
  it("lists newest completion first, equal times by id, per project or the inbox", () => {
    expect(ids(completedTasks(state, "home"))).toEqual(["doneNewA", "doneNewB", "doneOld"]);
    expect(ids(completedTasks(state, null))).toEqual(["inboxDone"]);
    expect(completedTasks(state, "underArch")).toEqual([]);
    expect(completedTasks(state, "underGone")).toEqual([]);
  });
});

describe("sections and the project board", () => {
  it("orders live sections by creation then id, none for a gone project", () => {
    expect(ids(projectSections(state, "home"))).toEqual(["s0", "sB", "s1"]);
    expect(ids(projectSections(state, "arch"))).toEqual(["sOther"]);
    expect(projectSections(state, "gone")).toEqual([]);
  });

  it("puts tasks of deleted or foreign sections among the unsectioned", () => {
    const board = projectBoard(state, "home");
    expect(ids(board.unsectioned)).toEqual([
      "overdue",
      "tomorrow",
      "inDeletedSection",
      "inOtherSection",
    ]);
    expect(board.sections.map(({ section, tasks }) => [section.id, ids(tasks)])).toEqual([
      ["s0", ["allDay"]],
      ["sB", []],
      ["s1", ["timed"]],
    ]);
  });
});
