import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { ChangeLog } from "../core/changeLog";
import { formatHlc } from "../core/hlc";
import { openLocalDatabase } from "../core/localDatabase";
import type { DueValue } from "../dates/types";
import type { Task } from "../domain/entities";
import { sequentialIds } from "../domain/testing/domainFixture";
import { seedChanges, stamper } from "../domain/testing/states";
import { recordingReminders, recordingSync, until } from "./storeFakes";
import { NOTIFY_MS, TodoStore, type TodoStoreOptions } from "./todoStore";
import type { QuickAddOverrides } from "./quickAddTask";

// A Wednesday morning, local time: quick add reads "tomorrow" from it.
const NOW = new Date(2025, 0, 15, 10, 0);

let host: BridgeHost;
let log: ChangeLog;
let store: TodoStore;
let stop: () => void;
let reminders: ReturnType<typeof recordingReminders>;
let sync: ReturnType<typeof recordingSync>;

async function openStore(options: TodoStoreOptions = {}) {
  reminders = recordingReminders();
  sync = recordingSync();
  store = new TodoStore({
    openLog: async () => log,
    reminders: reminders.scheduler,
    createSyncRunner: sync.factory,
    now: () => NOW,
    newId: sequentialIds(),
    ...options,
  });
  stop = store.mount();
  await until(() => store.getSnapshot().ready || store.getSnapshot().message !== null);
}

const view = () => store.getSnapshot();
const actions = () => store.actions;
const taskTitled = (title: string): Task | undefined =>
  [...view().state.tasks.values()].find((task) => task.title === title);

beforeEach(async () => {
  stop = () => undefined;
  host = startBridge();
  log = await openLocalDatabase(host.invoke);
  await log.append(
    seedChanges(
      {
        projects: [
          { id: "home", name: "Home" },
          { id: "work", name: "Work" },
          { id: "shelf", name: "Shelf", archived: true },
        ],
        sections: [{ id: "s-home", projectId: "home" }],
        tasks: [{ id: "t1", title: "Water plants" }],
      },
      stamper("seed"),
    ),
  );
});
afterEach(async () => {
  stop();
  vi.useRealTimers();
  await host.close();
});

describe("the action wrapper", () => {
  it("reloads, hands the new state to the reminders and triggers a sync after a success", async () => {
    await openStore();
    const before = view().state;
    await expect(store.actions.complete("t1")).resolves.toBeUndefined();
    expect(view().state).not.toBe(before);
    expect(view().state.tasks.get("t1")?.completedAt).toBe(NOW.toISOString());
    expect(sync.calls).toEqual(["runNow", "trigger"]);
    await until(() => reminders.applied().length === 2);
    expect(reminders.applied()[1]).toBe(view().state);
  });

  it("shows the failure in the toast, resolves false and triggers no sync", async () => {
    await openStore();
    await expect(actions().renameProject("nope", "x")).resolves.toBe(false);
    expect(view().message).toBe("Unknown project: nope");
    await expect(actions().remove("nope")).resolves.toBeUndefined();
    expect(view().message).toBe("Unknown task: nope");
    await expect(actions().addPage("nope", "x")).resolves.toBeNull();
    expect(sync.calls).toEqual(["runNow"]);
  });

  it("says that something went wrong when the failure is no error object", async () => {
    await openStore({
      openLog: async () => ({ ...log, append: () => Promise.reject("disk full") }),
    });
    await expect(actions().addProject("Garden")).resolves.toBe(false);
    expect(view().message).toBe("Something went wrong");
  });

  it("resolves with the new page's id", async () => {
    await openStore();
    const id = await actions().addPage(null, "Notes");
    expect(id).toBe("new-2"); // new-1 is the node id
    expect(view().state.pages.get(id!)?.title).toBe("Notes");
  });

  it("calls updatePage's onSaved once the state with the write is published, never on a failure", async () => {
    await openStore();
    const id = (await actions().addPage(null, "Notes"))!;
    const titles: (string | undefined)[] = [];
    const onSaved = () => titles.push(view().state.pages.get(id)?.title);
    const saved = actions().updatePage(id, { title: "Renamed" }, { onSaved });
    expect(titles).toEqual([]);
    await expect(saved).resolves.toBe(true);
    expect(titles).toEqual(["Renamed"]);
    await expect(actions().updatePage("nope", { title: "x" }, { onSaved })).resolves.toBe(false);
    const throwing = () => {
      throw new Error("oops");
    };
    await expect(actions().updatePage(id, { title: "Again" }, { onSaved: throwing })).resolves.toBe(
      true,
    );
    expect(titles).toEqual(["Renamed"]);
  });

  describe("updatePage's onError", () => {
    it.each([
      ["true keeps the toast as it was", () => true, "Saved"],
      ["false lets the message into the toast too", () => false, "Unknown page: nope"],
      ["nothing lets it in too", () => undefined, "Unknown page: nope"],
      [
        "a throwing callback lets it in too",
        () => {
          throw new Error("oops");
        },
        "Unknown page: nope",
      ],
    ])("returning %s", async (_case, onError, toast) => {
      await openStore();
      actions().notify("Saved");
      const seen: string[] = [];
      const ok = await actions().updatePage(
        "nope",
        { title: "x" },
        {
          onError: (message) => {
            seen.push(message);
            return onError();
          },
        },
      );
      expect(ok).toBe(false);
      expect(seen).toEqual(["Unknown page: nope"]);
      expect(view().message).toBe(toast);
    });
  });
});

describe("quickAdd", () => {
  const tomorrow: DueValue = { date: "2025-01-16", time: null, recurrence: null };

  it.each<
    [
      string,
      [string, (string | null)?, (string | null)?, (DueValue | null)?, QuickAddOverrides?, string?],
      Partial<Task>,
    ]
  >([
    [
      "in a project view: that project and section",
      ["buy milk tomorrow", "home", "s-home"],
      { projectId: "home", sectionId: "s-home", due: tomorrow, priority: 4 },
    ],
    [
      "with a tag of another project: that project, no section",
      ["buy milk #work", "home", "s-home"],
      { projectId: "work", sectionId: null },
    ],
    [
      "with a tag of the view's own project: keeps the section",
      ["buy milk #HOME", "home", "s-home"],
      { projectId: "home", sectionId: "s-home" },
    ],
    [
      "with the Inbox chosen from a project view",
      ["buy milk", "home", "s-home", null, { projectId: null }],
      { projectId: null, sectionId: null },
    ],
    [
      "with another project chosen, even against a tag",
      ["buy milk #home", "home", "s-home", null, { projectId: "work" }],
      { projectId: "work", sectionId: null },
    ],
    [
      "with a priority and a due date chosen",
      [
        "buy milk p1 tomorrow",
        null,
        null,
        { date: "2025-02-01", time: "09:00", recurrence: null },
        { priority: 3 },
      ],
      { priority: 3, due: { date: "2025-02-01", time: "09:00", recurrence: null } },
    ],
    [
      "with a null priority override: the typed one",
      ["buy milk p2", null, null, null, { priority: null }],
      { priority: 2 },
    ],
    [
      "with a description",
      ["buy milk", null, null, null, {}, "  two litres "],
      { description: "two litres" },
    ],
  ])("%s", async (_case, args, expected) => {
    await openStore();
    await expect(actions().quickAdd(...args)).resolves.toBe(true);
    expect(taskTitled("buy milk")).toMatchObject(expected);
  });

  it("cannot tag an archived project: the tag stays in the title", async () => {
    await openStore();
    await actions().quickAdd("buy milk #shelf");
    expect(taskTitled("buy milk #shelf")?.projectId).toBeNull();
  });

  it("refuses a line without a title and keeps nothing", async () => {
    await openStore();
    const stored = (await log.all()).length;
    await expect(actions().quickAdd("tomorrow p1")).resolves.toBe(false);
    expect(view().message).toBe("Task title is required");
    expect(await log.all()).toHaveLength(stored);
  });
});

describe("the toast", () => {
  it("keeps a notice for 3000 ms, unless a newer one replaced it", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    store = new TodoStore({ openLog: async () => log });
    const { notify, dismissMessage } = actions();
    notify("Copied");
    vi.advanceTimersByTime(2000);
    notify("Moved");
    vi.advanceTimersByTime(1000);
    expect(view().message).toBe("Moved");
    vi.advanceTimersByTime(NOTIFY_MS - 1001);
    expect(view().message).toBe("Moved");
    vi.advanceTimersByTime(1);
    expect(view().message).toBeNull();

    // the same text shown again gets its full time
    notify("Copied");
    vi.advanceTimersByTime(2000);
    notify("Copied");
    vi.advanceTimersByTime(1000);
    expect(view().message).toBe("Copied");
    vi.advanceTimersByTime(2000);
    expect(view().message).toBeNull();

    notify("Gone soon");
    dismissMessage();
    expect(view().message).toBeNull();
  });
});

describe("the reminder queue", () => {
  it("never lets two hand-overs overlap, and hands over the state as it is when each runs", async () => {
    let running = 0;
    let most = 0;
    const gates: (() => void)[] = [];
    const queued = recordingReminders(async () => {
      running += 1;
      most = Math.max(most, running);
      await new Promise<void>((resolve) => gates.push(resolve));
      running -= 1;
    });
    await openStore({ reminders: queued.scheduler });
    await Promise.all([actions().complete("t1"), actions().addProject("Garden")]);
    for (let turn = 0; turn < 3; turn++) {
      await until(() => gates.length > turn);
      gates[turn]();
    }
    expect(most).toBe(1);
    // both waited behind the first, and both got the state after both actions
    const [, second, third] = queued.applied();
    expect(second).toBe(view().state);
    expect(third).toBe(view().state);
  });

  it("goes on after a hand-over fails", async () => {
    const applied: unknown[] = [];
    let first = true;
    await openStore({
      reminders: {
        ...recordingReminders().scheduler,
        apply: async (state) => {
          applied.push(state);
          if (first) {
            first = false;
            throw new Error("no permission");
          }
        },
      },
    });
    await actions().complete("t1");
    await until(() => applied.length === 2);
    expect(applied[1]).toBe(view().state);
    // The toast offers the undo; the failed hand-over says nothing.
    expect(view().message).toBe("Task completed");
  });
});

describe("sync", () => {
  it("runs now on request, and a full resync asks for it once", async () => {
    await openStore();
    await actions().sync();
    await actions().sync(true);
    await actions().fullResync();
    expect(sync.calls).toEqual(["runNow", "runNow", "runNow manual", "runNow manual"]);
    expect(sync.hooks().takeFullResync()).toBe(true);
    expect(sync.hooks().takeFullResync()).toBe(false);
  });

  it("gives a run the open database, the syncing flag, the toast and the reload", async () => {
    await openStore();
    const hooks = sync.hooks();
    expect(hooks.opened()).toMatchObject({ log });
    hooks.setSyncing(true);
    expect(view().syncing).toBe(true);
    hooks.setMessage("The server refused 1 change");
    expect(view().message).toBe("The server refused 1 change");
    hooks.setMessage(null);
    expect(view().message).toBeNull();
    // what a sync pulls goes straight into the log; the reload shows it
    const pulled = {
      entity: "task",
      id: "t9",
      field: "title",
      value: "Pulled",
      hlc: formatHlc(1, 0, "peer"),
    };
    await log.append([pulled]);
    await hooks.reload();
    expect(taskTitled("Pulled")).toBeDefined();
  });

  it("has no database to offer before the store is open", () => {
    sync = recordingSync();
    store = new TodoStore({ openLog: async () => log, createSyncRunner: sync.factory });
    expect(sync.hooks().opened()).toBeNull();
  });
});

describe("the actions before the database is open", () => {
  // Each action with arguments and what it resolves to while nothing can be written.
  const cases: [keyof TodoStore["actions"], unknown[], unknown][] = [
    ["quickAdd", ["Buy milk"], false],
    ["complete", ["t1"], undefined],
    ["uncomplete", ["t1"], undefined],
    ["edit", ["t1", { title: "x" }], undefined],
    ["remove", ["t1"], undefined],
    ["addProject", ["Garden"], false],
    ["updateProject", ["home", { name: "x" }], false],
    ["placeProject", ["home", null, null], undefined],
    ["renameProject", ["home", "x"], false],
    ["setProjectFavorite", ["home", true], undefined],
    ["setProjectArchived", ["home", true], undefined],
    ["moveProject", ["home", null], false],
    ["deleteProject", ["home"], undefined],
    ["addSection", ["home", "Later"], false],
    ["renameSection", ["s-home", "x"], false],
    ["deleteSection", ["s-home"], undefined],
    ["addPage", [null, "Notes"], null],
    ["updatePage", ["g1", { title: "x" }], false],
    ["movePage", ["g1", null], false],
    ["deletePage", ["g1"], undefined],
    ["setPageHome", ["g1", null], false],
    ["linkPage", ["g1", "home"], false],
    ["unlinkPage", ["g1", "home"], false],
  ];

  it.each(cases)("%s resolves as its kind says, without throwing", async (name, args, expected) => {
    const closed = new TodoStore({
      openLog: () => new Promise<never>(() => undefined),
      reminders: recordingReminders().scheduler,
      createSyncRunner: recordingSync().factory,
    });
    const action = closed.actions[name] as (...args: unknown[]) => Promise<unknown>;
    await expect(action(...args)).resolves.toBe(expected);
  });
});
