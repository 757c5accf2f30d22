import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { Change, JsonValue } from "../core/change";
import type { ChangeLog } from "../core/changeLog";
import { formatHlc } from "../core/hlc";
import { openLocalDatabase } from "../core/localDatabase";
import { sequentialIds } from "../domain/testing/domainFixture";
import { seedChanges, stamper } from "../domain/testing/states";
import { recordingReminders, recordingSync, until } from "./storeFakes";
import { TodoStore } from "./todoStore";

// A Wednesday morning, local time.
const NOW = new Date(2025, 0, 15, 10, 0);
const WEEKLY = { unit: "week", interval: 1, weekdays: [3], fromCompletion: false };

let host: BridgeHost;
let log: ChangeLog;
let store: TodoStore;
let stop: () => void;

const view = () => store.getSnapshot();
const actions = () => store.actions;
const task = (id: string) => view().state.tasks.get(id);
/** A task's field changed on another device a minute after the action. */
const fromOtherDevice = (id: string, field: string, value: JsonValue) =>
  log.append([
    { entity: "task", id, field, value, hlc: formatHlc(NOW.getTime() + 60_000, 0, "other") },
  ]);

beforeEach(async () => {
  host = startBridge();
  log = await openLocalDatabase(host.invoke);
  await log.append(
    seedChanges(
      {
        projects: [
          { id: "home", name: "Home" },
          { id: "kids", name: "Kids", parentId: "home" },
        ],
        sections: [{ id: "s-home", projectId: "home" }],
        tasks: [
          { id: "t1", title: "Water plants", projectId: "home", sectionId: "s-home" },
          { id: "t2", title: "Bins", due: { date: "2025-01-15", time: null, recurrence: WEEKLY } },
        ],
        pages: [
          { id: "p1", title: "Notes", projectId: "home" },
          { id: "p2", title: "Child", parentId: "p1" },
          {
            id: "p3",
            title: "Index",
            content: JSON.stringify({ v: 1, blocks: [{ text: "see tallyfern://page/p1" }] }),
          },
        ],
        pageLinks: [{ pageId: "p3", projectId: "home" }],
      },
      stamper("seed"),
    ),
  );
  store = new TodoStore({
    openLog: async () => log,
    reminders: recordingReminders().scheduler,
    createSyncRunner: recordingSync().factory,
    now: () => NOW,
    newId: sequentialIds(),
  });
  stop = store.mount();
  await until(() => view().ready);
});
afterEach(async () => {
  stop();
  await host.close();
});

/** Every stored change, so a test can see that undo only ever adds rows. */
async function stored(): Promise<Change[]> {
  return log.all();
}

describe("undo", () => {
  it("puts back each kind of action with new changes, keeping every earlier row", async () => {
    const cases: [string, () => Promise<unknown>, () => unknown][] = [
      ["Task completed", () => actions().complete("t1"), () => task("t1")?.completedAt],
      [
        "Task rescheduled",
        () => actions().edit("t1", { due: { date: "2025-02-01", time: null, recurrence: null } }),
        () => task("t1")?.due,
      ],
      ["Task moved", () => actions().edit("t1", { projectId: null }), () => task("t1")?.projectId],
      ["Task updated", () => actions().edit("t1", { title: "Water" }), () => task("t1")?.title],
      [
        "Project archived",
        () => actions().setProjectArchived("kids", true),
        () => view().state.projects.get("kids")?.archived,
      ],
      [
        "Project moved",
        () => actions().moveProject("kids", null),
        () => view().state.projects.get("kids")?.parentId,
      ],
      [
        "Page moved",
        () => actions().movePage("p2", null),
        () => view().state.pages.get("p2")?.parentId,
      ],
    ];
    for (const [label, act, read] of cases) {
      const before = read();
      const rows = await stored();
      await act();
      expect(view().message).toBe(label);
      expect(view().toastAction).toEqual({ kind: "undo" });
      expect(read()).not.toEqual(before);
      // What is drawn while the host has not stored the undo yet: the put-back value, once.
      const version = log.version();
      const drawn: unknown[] = [];
      const unsubscribe = store.subscribe(() => {
        if (log.version() === version) drawn.push(read());
      });
      await expect(actions().undo()).resolves.toBe(true);
      unsubscribe();
      expect(drawn, label).toEqual([before]);
      expect(read(), label).toEqual(before);
      const after = await stored();
      // Rows are only ever added: the action's and the undo's.
      expect(after.slice(0, rows.length)).toEqual(rows);
      expect(after.length).toBeGreaterThan(rows.length + 1);
    }
  });

  it("draws the state of before the undo again when the host fails to store it", async () => {
    await actions().complete("t1");
    const completed = view().state;
    const append = log.append;
    log.append = () => Promise.reject(new Error("The disk is full"));
    try {
      await expect(actions().undo()).resolves.toBe(false);
    } finally {
      log.append = append;
    }
    expect(view().message).toBe("The disk is full");
    expect(view().state).toBe(completed);
    expect(task("t1")?.completedAt).toBe(NOW.toISOString());
  });

  it("draws a deleted record's copy only once the log holds it", async () => {
    await actions().remove("t1");
    const version = log.version();
    const early: number[] = [];
    const unsubscribe = store.subscribe(() => {
      if (log.version() === version) early.push(view().state.tasks.size);
    });
    await actions().undo();
    unsubscribe();
    expect(early).toEqual([]);
  });

  it("walks back several actions, newest first", async () => {
    await actions().complete("t1");
    await actions().edit("t1", { title: "Later" });
    await actions().undo();
    expect(task("t1")).toMatchObject({ title: "Water plants", completedAt: NOW.toISOString() });
    await actions().undo();
    expect(task("t1")?.completedAt).toBeNull();
    await expect(actions().undo()).resolves.toBe(false);
    expect(view().message).toBe("Nothing to undo");
  });

  it("undoes un-completing", async () => {
    await actions().complete("t1");
    await actions().uncomplete("t1");
    expect(view().message).toBe("Task reopened");
    await actions().undo();
    expect(task("t1")?.completedAt).toBe(NOW.toISOString());
  });

  it("undoes completing a repeating task by putting its due value back", async () => {
    const before = task("t2")?.due;
    await actions().complete("t2");
    expect(task("t2")?.due?.date).toBe("2025-01-22");
    expect(view().message).toBe("Task completed");
    await actions().undo();
    expect(task("t2")?.due).toEqual(before);
    expect(task("t2")?.completedAt).toBeNull();
  });

  it("keeps a field that another device changed since the action", async () => {
    await actions().edit("t1", { title: "Mine", priority: 1 });
    // The other device renames the task later; its change arrives before the undo.
    await fromOtherDevice("t1", "title", "Theirs");
    await actions().undo();
    expect(task("t1")).toMatchObject({ title: "Theirs", priority: 4 });
  });

  it("says so when everything the action changed has changed again", async () => {
    await actions().edit("t1", { title: "Mine" });
    await fromOtherDevice("t1", "title", "Theirs");
    const rows = (await stored()).length;
    await expect(actions().undo()).resolves.toBe(false);
    expect(view().message).toBe("Changed again since; nothing to undo");
    expect(await stored()).toHaveLength(rows);
  });

  it("offers nothing for an edit that changed nothing, nor for a record deleted since", async () => {
    await actions().edit("t1", { title: "Water plants" });
    expect(view().message).toBeNull();
    await actions().complete("t1");
    // Another device deletes the task before the undo.
    await fromOtherDevice("t1", "deleted", true);
    await expect(actions().undo()).resolves.toBe(false);
    expect(view().message).toBe("Deleted since; nothing to undo");
  });

  it("brings a deleted task back as a copy, the deletion staying for good", async () => {
    await actions().remove("t1");
    expect(view().message).toBe("Task deleted");
    await actions().undo();
    expect(task("t1")?.deleted).toBe(true);
    const copies = [...view().state.tasks.values()].filter(
      (candidate) => candidate.title === "Water plants" && !candidate.deleted,
    );
    expect(copies).toHaveLength(1);
    expect(copies[0]).toMatchObject({ projectId: "home", sectionId: "s-home", priority: 4 });
  });

  it("brings a deleted project back with its tasks, sections, sub-projects, pages and links", async () => {
    await actions().deleteProject("home");
    expect(view().message).toBe("Project deleted");
    await actions().undo();
    const state = view().state;
    const copy = [...state.projects.values()].find((p) => p.name === "Home" && !p.deleted);
    expect(copy?.id).toBeDefined();
    expect(copy?.id).not.toBe("home");
    expect(state.projects.get("home")?.deleted).toBe(true);
    expect(task("t1")?.projectId).toBe(copy?.id);
    expect(state.sections.get("s-home")?.projectId).toBe(copy?.id);
    expect(state.projects.get("kids")?.parentId).toBe(copy?.id);
    expect(state.pages.get("p1")?.projectId).toBe(copy?.id);
    const links = [...state.pageLinks.values()].filter((link) => !link.deleted);
    expect(links.map((link) => [link.pageId, link.projectId])).toEqual([["p3", copy?.id]]);
  });

  it("brings a deleted section back with its tasks", async () => {
    await actions().deleteSection("s-home");
    expect(view().message).toBe("Section deleted");
    await actions().undo();
    const copy = [...view().state.sections.values()].find((section) => !section.deleted);
    expect(copy).toMatchObject({ name: "s-home", projectId: "home" });
    expect(task("t1")?.sectionId).toBe(copy?.id);
  });

  it("brings a deleted page back with its child pages, links and the links written to it", async () => {
    await actions().deletePage("p1");
    expect(view().message).toBe("Page deleted");
    await actions().undo();
    const state = view().state;
    const copy = [...state.pages.values()].find((p) => p.title === "Notes" && !p.deleted);
    expect(copy).toMatchObject({ projectId: "home" });
    expect(state.pages.get("p2")?.parentId).toBe(copy?.id);
    expect(state.pages.get("p3")?.content).toContain(`tallyfern://page/${copy?.id}`);
  });
});

describe("an undoable action", () => {
  /** What the store publishes while the log does not hold the action yet, and after. */
  async function watched(act: () => Promise<unknown>, read: () => unknown) {
    const version = log.version();
    const early: unknown[] = [];
    const states = new Set();
    const unsubscribe = store.subscribe(() => {
      if (view().state !== [...states].at(-1)) states.add(view().state);
      if (log.version() === version) early.push(read());
    });
    await act();
    unsubscribe();
    return { early, states: states.size };
  }

  it("draws its values once, before the host stores them, and keeps them once stored", async () => {
    const cases: [() => Promise<unknown>, () => unknown][] = [
      [() => actions().complete("t1"), () => task("t1")?.completedAt],
      // A repeating task moves on.
      [() => actions().complete("t2"), () => task("t2")?.due?.date],
      [() => actions().uncomplete("t1"), () => task("t1")?.completedAt],
      [
        () =>
          actions().edit("t1", { due: { date: "2025-02-01", time: "09:30", recurrence: null } }),
        () => task("t1")?.due,
      ],
      [() => actions().setProjectArchived("kids", true), () => view().state.projects.get("kids")],
      [() => actions().movePage("p2", null), () => view().state.pages.get("p2")?.parentId],
      [() => actions().remove("t1"), () => task("t1")?.deleted],
    ];
    for (const [act, read] of cases) {
      const { early, states } = await watched(act, read);
      expect(early.length).toBeGreaterThan(0);
      expect(early.every((value) => JSON.stringify(value) === JSON.stringify(read()))).toBe(true);
      // The stored state agreed with the drawn one, so nothing was drawn again.
      expect(states).toBe(1);
    }
    expect(task("t2")?.due?.date).toBe("2025-01-22");
    expect(task("t1")?.deleted).toBe(true);
  });

  it("draws the earlier state again when the host fails to store it", async () => {
    const shown = view().state;
    const append = log.append;
    log.append = () => Promise.reject(new Error("The disk is full"));
    try {
      await actions().complete("t1");
    } finally {
      log.append = append;
    }
    expect(view().message).toBe("The disk is full");
    expect(view().state).toBe(shown);
    expect(task("t1")?.completedAt).toBeNull();
    await expect(actions().undo()).resolves.toBe(false);
    expect(view().message).toBe("Nothing to undo");
  });

  it("is undone by an undo pressed while the host is still storing it", async () => {
    const completing = actions().complete("t1");
    expect(task("t1")?.completedAt).toBeNull();
    await until(() => task("t1")?.completedAt !== null);
    const undoing = actions().undo();
    await completing;
    await expect(undoing).resolves.toBe(true);
    expect(task("t1")?.completedAt).toBeNull();
    expect(view().message).toBe("Undone");
  });

  it("waits for the log when it makes a record", async () => {
    const { early } = await watched(
      () => actions().quickAdd("call plumber"),
      () => view().state.tasks.size,
    );
    expect(early).toEqual([]);
  });
});

describe("the quick-add toast", () => {
  it("says where a task went when it went to another project, with a way there", async () => {
    await actions().quickAdd("call plumber #home");
    expect(view().message).toBe("Added to Home");
    expect(view().toastAction).toEqual({ kind: "project", id: "home", name: "Home" });
  });

  it("stays quiet when the task lands in the project on screen", async () => {
    await actions().quickAdd("call plumber #home", "home");
    expect(view().message).toBeNull();
  });
});
