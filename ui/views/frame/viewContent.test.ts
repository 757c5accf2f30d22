// The Inbox, its completed tasks, the sidebar counts and the projects' counts follow the state
// change by change; each state they give must be exactly what a fresh pass over every task gives.
import { describe, expect, it } from "vitest";
import type { Change } from "../../core/change";
import { Materializer } from "../../domain/materializer";
import { seededRandom, type Random } from "../../domain/testing/random";
import { seedChanges, stamper } from "../../domain/testing/states";
import type { State } from "../../domain/entities";
import { completedTasks, inboxTasks, tasksDueAfter, tasksDueBy } from "../../domain/tasks";
import { openTaskCounts } from "../projects/projectRows";
import { viewContent, viewCounts } from "./viewContent";

const TASKS = 60;
const PROJECTS = ["p0", "p1", "p2", "p3"];
const DAYS = ["2025-01-14", "2025-01-15", "2025-01-16"];

function countsByProject(state: State): Map<string, number> {
  const counts = new Map<string, number>();
  for (const task of state.tasks.values())
    if (!task.deleted && task.completedAt === null && task.projectId !== null)
      counts.set(task.projectId, (counts.get(task.projectId) ?? 0) + 1);
  return counts;
}

/** One change of the kinds a session makes: completing, undoing, rescheduling, moving, deleting, archiving. */
function someChange(random: Random, stamp: () => string): Change {
  const hlc = stamp();
  const task = `t${random.int(TASKS)}`;
  const project = random.pick(PROJECTS);
  const pick = random.int(9);
  const change = (entity: string, id: string, field: string, value: Change["value"]) => ({
    entity,
    id,
    field,
    value,
    hlc,
  });
  switch (pick) {
    case 0:
      return change("task", task, "completedAt", `2025-01-15T0${random.int(3)}:00:00.000Z`);
    case 1:
      return change("task", task, "completedAt", null);
    case 2: {
      const date = random.pick(DAYS);
      return change("task", task, "due", {
        date,
        time: random.chance(0.5) ? "09:00" : null,
        recurrence: null,
      });
    }
    case 3:
      return change("task", task, "due", null);
    case 4:
      return change("task", task, "projectId", random.chance(0.4) ? null : project);
    case 5:
      return change("task", task, "deleted", random.chance(0.2));
    case 6:
      return change("project", project, "archived", random.chance(0.5));
    case 7:
      return change(
        "project",
        project,
        "parentId",
        random.chance(0.5) ? null : random.pick(PROJECTS),
      );
    default:
      return change("task", `t${TASKS + random.int(20)}`, "title", "New");
  }
}

describe("the Inbox and the counts, followed change by change", () => {
  it.each([1, 2, 3, 4, 5])("match a fresh pass after every change (seed %i)", (seed) => {
    const random = seededRandom(seed);
    const stamp = stamper("here");
    const materializer = new Materializer();
    materializer.add(
      seedChanges(
        {
          projects: PROJECTS.map((id) => ({ id, name: id })),
          tasks: Array.from({ length: TASKS }, (_, i) => ({
            id: `t${i}`,
            title: `Task ${i}`,
            projectId: i % 3 === 0 ? random.pick(PROJECTS) : null,
            // Equal creation times, so that the id decides the order.
            createdAt: `2025-01-0${1 + (i % 3)}T00:00:00.000Z`,
          })),
        },
        stamp,
      ),
    );
    for (let step = 0; step < 300; step++) {
      // Now and then many changes at once, as a sync brings them.
      const count = random.chance(0.05) ? 80 : 1 + random.int(3);
      materializer.add(Array.from({ length: count }, () => someChange(random, stamp)));
      const state = materializer.state();
      const today = random.chance(0.1) ? random.pick(DAYS) : DAYS[1];
      const inbox = viewContent({ kind: "inbox" }, state, today, new Set());
      expect(inbox.visible).toEqual(inboxTasks(state));
      inbox.visible.forEach((task, at) => expect(task).toBe(inboxTasks(state)[at]));
      expect(inbox.completed).toEqual(completedTasks(state, null));
      expect(viewCounts(state, today)).toEqual({
        inbox: inboxTasks(state).length,
        today: tasksDueBy(state, today).length,
        upcoming: tasksDueAfter(state, today).length,
      });
      expect(new Map(openTaskCounts(state.tasks))).toEqual(countsByProject(state));
    }
  });
});

describe("the Inbox followed across a state built afresh", () => {
  it("matches a fresh pass when the next tasks map holds its ids in another order", () => {
    const materializer = new Materializer();
    materializer.add(
      seedChanges({
        tasks: Array.from({ length: 20 }, (_, i) => ({ id: `t${i}`, title: `Task ${i}` })),
      }),
    );
    const state = materializer.state();
    expect(viewContent({ kind: "inbox" }, state, DAYS[1], new Set()).visible).toHaveLength(20);
    // The same records in reverse order, one of them completed: as a snapshot might give them.
    const reversed = new Map([...state.tasks].reverse());
    reversed.set("t7", { ...state.tasks.get("t7")!, completedAt: "2025-01-15T09:00:00.000Z" });
    const next = { ...state, tasks: reversed };
    expect(viewContent({ kind: "inbox" }, next, DAYS[1], new Set()).visible).toEqual(
      inboxTasks(next),
    );
  });
});
