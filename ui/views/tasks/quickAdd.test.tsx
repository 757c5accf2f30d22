// @vitest-environment happy-dom
// The quick-add card in the real frame, over the real store and the real
// host command table (tallyfern-host-bridge on a temporary database).
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../../tests/support/bridgeHost";
import { openChangeLog } from "../../core/changeLog";
import { DatabaseClient } from "../../core/dbClient";
import { localDateKey } from "../../dates";
import type { State } from "../../domain/entities";
import { seedChanges } from "../../domain/testing/states";
import { TodoProvider } from "../../app/TodoProvider";
import { AppFrame } from "../frame/AppFrame";

let bridge: BridgeHost;

async function openFrame(): Promise<() => Promise<State>> {
  const log = await openChangeLog(new DatabaseClient(bridge.invoke));
  await log.append(
    seedChanges({
      projects: [
        { id: "work", name: "Work" },
        { id: "home", name: "Home" },
      ],
      sections: [
        { id: "s1", name: "Later", projectId: "work", createdAt: "2025-01-01T00:00:00.000Z" },
      ],
    }),
  );
  render(
    <TodoProvider openLog={() => openChangeLog(new DatabaseClient(bridge.invoke))}>
      <AppFrame platform="other" />
    </TodoProvider>,
  );
  await waitFor(() => expect(document.querySelector('main[aria-busy="false"]')).not.toBeNull());
  // What is stored, read back afresh from the database.
  return async () => {
    const { Materializer } = await import("../../domain/materializer");
    const materializer = new Materializer();
    materializer.add(await (await openChangeLog(new DatabaseClient(bridge.invoke))).all());
    return materializer.state();
  };
}

const storedTask = async (stored: () => Promise<State>, title: string) => {
  const state = await stored();
  return [...state.tasks.values()].find((task) => task.title === title);
};

async function type(text: string) {
  const input = screen.getByRole("textbox", { name: "Task name" });
  fireEvent.change(input, { target: { value: text } });
  await act(async () => {
    fireEvent.submit(input.closest("form")!);
  });
}

beforeEach(() => {
  localStorage.clear();
  bridge = startBridge();
});

afterEach(async () => {
  cleanup();
  await bridge.close();
});

describe("quick add in a project", () => {
  async function openWork() {
    const stored = await openFrame();
    fireEvent.click(screen.getByRole("button", { name: "Work" }));
    await screen.findByRole("heading", { name: "Work", level: 1 });
    return stored;
  }

  it("moves a task tagged with another project there", async () => {
    const stored = await openWork();
    await type("call mom #Home");
    await waitFor(async () =>
      expect((await storedTask(stored, "call mom"))?.projectId).toBe("home"),
    );
  });

  it("puts the task in the Inbox when Inbox is chosen, even with a tag", async () => {
    const stored = await openWork();
    fireEvent.click(screen.getByRole("button", { name: "Project" }));
    fireEvent.click(
      within(screen.getByRole("menu", { name: "Project" })).getByRole("menuitemradio", {
        name: "Inbox",
      }),
    );
    expect(screen.getByRole("button", { name: "Project" }).textContent).toContain("Inbox");
    await type("call mom #Home");
    await waitFor(async () => expect(await storedTask(stored, "call mom")).toBeDefined());
    expect((await storedTask(stored, "call mom"))?.projectId).toBeNull();
  });

  it("lets a chosen due win over a typed date, taking the date words out of the title", async () => {
    const stored = await openWork();
    fireEvent.click(screen.getByRole("button", { name: "Choose due date" }));
    const picker = screen.getByRole("dialog", { name: "Choose due date" });
    fireEvent.click(within(picker).getByRole("button", { name: "Today" }));
    await type("dentist friday 3pm");
    await waitFor(async () => expect(await storedTask(stored, "dentist")).toBeDefined());
    const due = (await storedTask(stored, "dentist"))?.due;
    expect(due).toEqual({ date: localDateKey(new Date()), time: null, recurrence: null });
  });

  it("keeps the line as typed when the add is refused, and says why", async () => {
    const stored = await openWork();
    await type("tomorrow p1");
    await screen.findByText("Task title is required");
    expect(screen.getByRole<HTMLInputElement>("textbox", { name: "Task name" }).value).toBe(
      "tomorrow p1",
    );
    expect((await stored()).tasks.size).toBe(0);
  });
});

describe("sections", () => {
  it("asks before deleting a section, with Cancel focused so Enter dismisses", async () => {
    await openFrame();
    fireEvent.click(screen.getByRole("button", { name: "Work" }));
    fireEvent.click(await screen.findByRole("button", { name: "Section actions for Later" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Delete section" }));
    const dialog = screen.getByRole("alertdialog", { name: "Delete section" });
    expect(dialog.textContent).toContain('Delete section "Later"? Its tasks stay in the project.');
    expect(document.activeElement?.textContent).toBe("Cancel");
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByRole("heading", { name: "Later" })).toBeDefined();
  });
});
