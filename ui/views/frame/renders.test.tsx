// @vitest-environment happy-dom
// What a change of the store redraws: the real frame over the real store, its
// sync runner and the host command table (tallyfern-host-bridge), with the
// frame's parts counted as they render.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useEffect, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startBridge, type BridgeHost } from "../../../tests/support/bridgeHost";
import { useTodoActions } from "../../app/todoHooks";
import type { TodoActions } from "../../app/todoStore";
import { TodoProvider } from "../../app/TodoProvider";
import { recordingReminders } from "../../app/storeFakes";
import { openLocalDatabase } from "../../core/localDatabase";
import { hostSyncRunner } from "../../sync/hostSyncRunner";
import { AppFrame } from "./AppFrame";

const renders = vi.hoisted(() => new Map<string, number>());

vi.mock("./Sidebar", async (original) => counted(await original(), "Sidebar"));
vi.mock("./TopBar", async (original) => counted(await original(), "TopBar"));
vi.mock("./MainView", async (original) => counted(await original(), "MainView"));
vi.mock("./Toast", async (original) => counted(await original(), "Toast"));
vi.mock("./SyncButton", async (original) => counted(await original(), "SyncButton"));

/**
 * The module with its component of that name counting its renders. The
 * component runs as a plain call, so its own subscriptions count here too.
 */
function counted<M>(module: M, name: string): M {
  const render = (module as Record<string, (props: object) => ReactNode>)[name]!;
  const Counted = (props: object) => {
    renders.set(name, (renders.get(name) ?? 0) + 1);
    return render(props);
  };
  return { ...module, [name]: Counted };
}

const PARTS = ["Sidebar", "TopBar", "MainView", "Toast", "SyncButton"];
const rendersSince = (before: Map<string, number>) =>
  Object.fromEntries(
    PARTS.map((part) => [part, (renders.get(part) ?? 0) - (before.get(part) ?? 0)]),
  );

const syncButton = (name: string) =>
  screen.getByRole<HTMLButtonElement>("button", { name, hidden: true });

let bridge: BridgeHost;
let actions: TodoActions;

function ActionsProbe() {
  const given = useTodoActions();
  useEffect(() => {
    actions = given;
  }, [given]);
  return null;
}

beforeEach(async () => {
  localStorage.clear();
  bridge = startBridge();
  render(
    <TodoProvider
      openLog={() => openLocalDatabase(bridge.invoke)}
      reminders={recordingReminders().scheduler}
      createSyncRunner={hostSyncRunner(bridge.invoke)}
    >
      <ActionsProbe />
      <AppFrame platform="other" />
    </TodoProvider>,
  );
  await waitFor(() => expect(document.querySelector('main[aria-busy="false"]')).not.toBeNull());
  // The first sync run (no server set) is over.
  await waitFor(() => expect(syncButton("Sync now").disabled).toBe(false));
});

afterEach(async () => {
  cleanup();
  await bridge.close();
});

describe("what a store change redraws", () => {
  it("redraws only the toast for a message, and for its dismissal", async () => {
    // Every part was counted as the frame opened.
    for (const part of PARTS) expect(renders.get(part)).toBeGreaterThan(0);
    const before = new Map(renders);
    act(() => actions.notify("Copied"));
    expect(screen.getByRole("status").textContent).toContain("Copied");
    act(() => actions.dismissMessage());
    expect(screen.queryByRole("status")).toBeNull();
    expect(rendersSince(before)).toEqual({
      Sidebar: 0,
      TopBar: 0,
      MainView: 0,
      Toast: 2,
      SyncButton: 0,
    });
  });

  it("redraws none of the frame's parts for a key typed in quick add, and keeps the view's entry", async () => {
    const field = () => screen.getByRole<HTMLInputElement>("textbox", { name: "Task name" });
    const nav = (name: string) => screen.getAllByRole("button", { name })[0]!;
    act(() => nav("Inbox").click());
    await waitFor(() => field());
    const before = new Map(renders);
    for (const text of ["c", "ca", "call mom tomorrow"]) {
      act(() => {
        fireEvent.change(field(), { target: { value: text } });
      });
    }
    expect(field().value).toBe("call mom tomorrow");
    expect(screen.getByRole("button", { name: "Choose due date" }).textContent).toContain(
      "Tomorrow",
    );
    expect(rendersSince(before)).toEqual({
      Sidebar: 0,
      TopBar: 0,
      MainView: 0,
      Toast: 0,
      SyncButton: 0,
    });
    // The half-typed line stays with its view.
    act(() => nav("Today").click());
    await waitFor(() => expect(screen.queryByRole("textbox", { name: "Task name" })).toBeNull());
    act(() => nav("Inbox").click());
    await waitFor(() => expect(field().value).toBe("call mom tomorrow"));
  });

  it("redraws only the sync button for a sync run, once as it starts and once as it ends", async () => {
    const before = new Map(renders);
    let run: Promise<void> = Promise.resolve();
    act(() => {
      run = actions.sync(false);
    });
    expect(syncButton("Syncing…").disabled).toBe(true);
    await act(() => run);
    expect(syncButton("Sync now").disabled).toBe(false);
    expect(rendersSince(before)).toEqual({
      Sidebar: 0,
      TopBar: 0,
      MainView: 0,
      Toast: 0,
      SyncButton: 2,
    });
  });
});
