// @vitest-environment happy-dom
import { act, cleanup, render, renderHook, screen } from "@testing-library/react";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { StrictMode, useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { ChangeLog } from "../core/changeLog";
import { openLocalDatabase } from "../core/localDatabase";
import { sequentialIds } from "../domain/testing/domainFixture";
import { recordingReminders, recordingSync, until } from "./storeFakes";
import { TodoProvider, type TodoProviderProps } from "./TodoProvider";
import type { TodoStoreView } from "./todoStore";
import { useTodoStore } from "./useTodoStore";

let host: BridgeHost;
let current: TodoStoreView;
let reminders: ReturnType<typeof recordingReminders>;
let sync: ReturnType<typeof recordingSync>;

function Probe() {
  const store = useTodoStore();
  useEffect(() => {
    current = store;
  });
  return <output data-testid="today">{store.today}</output>;
}

function renderStore(props: Partial<TodoProviderProps> = {}, strict = false) {
  const tree = (
    <TodoProvider
      openLog={() => openLocalDatabase(host.invoke)}
      reminders={reminders.scheduler}
      createSyncRunner={sync.factory}
      newId={sequentialIds()}
      {...props}
    >
      <Probe />
    </TodoProvider>
  );
  return render(strict ? <StrictMode>{tree}</StrictMode> : tree);
}

const ready = () => act(() => until(() => current.ready));
const shownToday = () => screen.getByTestId("today").textContent;

/** A log whose reads of the changes wait for the gate: the opening stops at loading the state. */
function gatedLog(gate: Promise<void>) {
  const reads = { started: 0, finished: 0 };
  const openLog = async (): Promise<ChangeLog> => {
    const log = await openLocalDatabase(host.invoke);
    return {
      ...log,
      readAfter: async (from, onPage) => {
        reads.started += 1;
        await gate;
        const read = await log.readAfter(from, onPage);
        reads.finished += 1;
        return read;
      },
    };
  };
  return { openLog, reads };
}

beforeEach(() => {
  host = startBridge();
  reminders = recordingReminders();
  sync = recordingSync();
});
afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  await host.close();
});

describe("opening", () => {
  it("makes the node id once, keeps it on the next start, and seeds the clock", async () => {
    const dir = mkdtempSync(join(tmpdir(), "tallyfern-store-"));
    const dbPath = join(dir, "tallyfern.db");
    try {
      const first = startBridge(dbPath);
      const firstRender = renderStore({
        openLog: () => openLocalDatabase(first.invoke),
        newId: sequentialIds("uuid"),
        now: () => new Date(2025, 0, 15, 12),
      });
      await ready();
      await expect(current.log!.getMeta("nodeId")).resolves.toBe("uuid-1");
      await act(() => current.quickAdd("first"));
      const before = (await current.log!.all()).map((change) => change.hlc);
      firstRender.unmount();
      await first.close();

      // the second start runs an hour behind: its stamps must still come later
      const second = startBridge(dbPath);
      renderStore({
        openLog: () => openLocalDatabase(second.invoke),
        newId: sequentialIds("other"),
        now: () => new Date(2025, 0, 15, 11),
      });
      await ready();
      await expect(current.log!.getMeta("nodeId")).resolves.toBe("uuid-1");
      expect(second.calls.map((call) => String(call.args.sql))).not.toContainEqual(
        expect.stringContaining("INTO meta"),
      );
      expect([...current.state.tasks.values()].map((task) => task.title)).toEqual(["first"]);
      await act(() => current.quickAdd("second"));
      const after = (await current.log!.all()).map((change) => change.hlc).slice(before.length);
      expect(after).toHaveLength(7);
      for (const stamp of after) {
        expect(stamp > before.at(-1)!).toBe(true);
        expect(stamp.endsWith("-uuid-1")).toBe(true);
      }
      await second.close();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("opens once under StrictMode, then loads, hands over the state and syncs once", async () => {
    let opens = 0;
    renderStore(
      {
        openLog: () => {
          opens += 1;
          return openLocalDatabase(host.invoke);
        },
      },
      true,
    );
    await ready();
    expect(opens).toBe(1);
    expect(current.log).not.toBeNull();
    expect(sync.calls.filter((call) => call.startsWith("runNow"))).toEqual(["runNow"]);
    await act(() => until(() => reminders.applied().length > 0));
    expect(reminders.applied()).toEqual([current.state]);
  });

  it("answers actions before it is ready without touching the log", async () => {
    let release!: () => void;
    const gated = gatedLog(new Promise<void>((resolve) => (release = resolve)));
    renderStore({ openLog: gated.openLog });
    await act(() => until(() => gated.reads.started > 0));
    const commands = host.calls.length;

    await expect(current.quickAdd("buy milk")).resolves.toBe(false);
    await expect(current.addProject("Home")).resolves.toBe(false);
    await expect(current.updatePage("p1", { title: "x" })).resolves.toBe(false);
    await expect(current.addPage(null, "Notes")).resolves.toBeNull();
    await expect(current.complete("t1")).resolves.toBeUndefined();
    expect(host.calls).toHaveLength(commands);
    expect(current).toMatchObject({ ready: false, message: null });

    release();
    await ready();
    await expect(act(() => current.quickAdd("buy milk"))).resolves.toBe(true);
  });

  it.each([
    [
      new Error("SQL error: unable to open database file"),
      "SQL error: unable to open database file",
    ],
    ["no database", "Failed to open the local database"],
  ])("stays closed when opening fails with %j", async (reason, message) => {
    renderStore({ openLog: () => Promise.reject(reason) });
    await act(() => until(() => current.message !== null));
    expect(current).toMatchObject({ ready: false, message, log: null });
    await expect(current.quickAdd("buy milk")).resolves.toBe(false);
    expect(sync.calls).toEqual([]);
  });

  it("does not load when the provider went away while opening", async () => {
    let release!: () => void;
    const gated = gatedLog(new Promise<void>((resolve) => (release = resolve)));
    const { unmount } = renderStore({ openLog: gated.openLog });
    await act(() => until(() => gated.reads.started > 0));
    unmount();
    release();
    await until(() => gated.reads.finished > 0);
    for (let turn = 0; turn < 10; turn++) await new Promise((resolve) => setImmediate(resolve));
    // seeding the clock read the log; loading the state would read it again
    expect(gated.reads.started).toBe(1);
    expect(reminders.calls).toEqual([["stop"]]);
    expect(sync.calls).toEqual(["cancel"]);
  });

  it("fails plainly outside the provider", () => {
    const quiet = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => useTodoStore())).toThrow(
      new Error("useTodoStore must be used inside TodoProvider"),
    );
    quiet.mockRestore();
  });
});

describe("the day", () => {
  it("moves on one second after each local midnight, and again after focus", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    vi.setSystemTime(new Date(2025, 0, 15, 23, 59, 58));
    renderStore({ newId: undefined });
    await ready();
    const handovers = reminders.applied().length;
    expect(shownToday()).toBe("2025-01-15");

    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(shownToday()).toBe("2025-01-15");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(shownToday()).toBe("2025-01-16");
    // the new day reloads, and the state goes to the reminders again
    await act(() => until(() => reminders.applied().length > handovers));

    await act(() => vi.advanceTimersByTimeAsync(24 * 3600_000));
    expect(shownToday()).toBe("2025-01-17");

    // back from sleep in the evening: focus re-aims the timer at the coming midnight
    vi.setSystemTime(new Date(2025, 0, 17, 18, 0, 0));
    act(() => void window.dispatchEvent(new Event("focus")));
    await act(() => vi.advanceTimersByTimeAsync(6 * 3600_000));
    expect(shownToday()).toBe("2025-01-17");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(shownToday()).toBe("2025-01-18");
  });
});

describe("window events", () => {
  function setVisibility(state: DocumentVisibilityState) {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
  }

  it("refresh on focus and visibility, and stop when the provider goes away", async () => {
    let now = new Date(2025, 0, 15, 10);
    const { unmount } = renderStore({ now: () => now });
    await ready();
    reminders.calls.length = 0;
    sync.calls.length = 0;

    now = new Date(2025, 0, 16, 9);
    act(() => void window.dispatchEvent(new Event("focus")));
    expect(shownToday()).toBe("2025-01-16");
    expect(reminders.calls).toEqual([["reconcile"]]);
    expect(sync.calls).toEqual(["runNow"]);

    setVisibility("hidden");
    expect(reminders.calls).toEqual([["reconcile"]]);
    setVisibility("visible");
    expect(reminders.calls).toEqual([["reconcile"], ["reconcile"]]);

    unmount();
    expect(reminders.calls.at(-1)).toEqual(["stop"]);
    expect(sync.calls.at(-1)).toBe("cancel");
    window.dispatchEvent(new Event("focus"));
    setVisibility("visible");
    expect(reminders.calls).toHaveLength(3);
    expect(sync.calls).toEqual(["runNow", "cancel"]);
  });
});
