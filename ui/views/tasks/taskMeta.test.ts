import { describe, expect, it } from "vitest";
import { buildState } from "../../domain/testing/states";
import { markColours } from "../projects/projectMark";
import { completedLabel, dueText, projectTagName, taskCountLabel } from "./taskMeta";

const monthDay = (month: number, day: number) =>
  new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric", timeZone: "UTC" }).format(
    Date.UTC(2025, month - 1, day),
  );

describe("row texts", () => {
  it.each([
    [{ date: "2025-01-15", time: null, recurrence: null }, monthDay(1, 15)],
    [{ date: "2025-01-15", time: "17:00", recurrence: null }, `${monthDay(1, 15)} 17:00`],
    [
      { date: "2025-03-02", time: "09:00", endTime: "10:30", recurrence: null },
      `${monthDay(3, 2)} 09:00-10:30`,
    ],
    [
      {
        date: "2025-01-15",
        time: null,
        recurrence: { unit: "week" as const, interval: 1, fromCompletion: false },
      },
      `${monthDay(1, 15)} ↻`,
    ],
  ])("due %j reads %j", (due, text) => {
    expect(dueText(due)).toBe(text);
  });

  it.each([
    // Day first in British English whatever the system's language.
    ["2025-01-15T10:00:00.000Z", "2025-06-01", "Completed 15 Jan"],
    ["2024-01-15T10:00:00.000Z", "2025-06-01", "Completed 15 Jan 2024"],
    ["not a time", "2025-06-01", null],
    [null, "2025-06-01", null],
  ])("completed at %j reads %j", (at, today, label) => {
    expect(completedLabel(at, today)).toBe(label);
  });

  it("counts tasks in the singular for one", () => {
    expect([0, 1, 2].map(taskCountLabel)).toEqual(["0 tasks", "1 task", "2 tasks"]);
  });
});

describe("project tags", () => {
  const state = buildState({
    projects: [
      { id: "top", name: "Work" },
      { id: "mid", name: "Clients", parentId: "top" },
      { id: "leaf", name: "Acme", parentId: "mid" },
    ],
  });

  it.each([
    ["top", "Work"],
    ["mid", "Work / Clients"],
    ["leaf", "Clients / Acme"],
    ["missing", null],
  ])("%s is tagged %j", (id, name) => {
    expect(projectTagName(state, id)).toBe(name);
  });

  it("takes a table colour with both appearances, else a hashed one for both", () => {
    expect(markColours({ id: "x", color: "berry_red" })).toEqual({
      light: "#b8255f",
      dark: "#e8648f",
    });
    const hashed = markColours({ id: "x", color: "no-such-colour" });
    expect(hashed.light).toBe(hashed.dark);
    // FNV-1a of "x" is 0xfd0c5087 (4245442695), and 4245442695 mod 10 is 5.
    expect(hashed.light).toBe("#2a9d8f");
  });
});
