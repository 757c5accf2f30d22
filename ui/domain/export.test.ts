// Markdown and iCalendar exports of a fixture: the files compared with the
// expected ones, and the calendar read back by an iCalendar library.
import ICAL from "ical.js";
import { describe, expect, it } from "vitest";
import { calendarExport } from "./exportCalendar";
import { fileName, markdownExport } from "./exportMarkdown";
import { buildState } from "./testing/states";

const AT = "2025-01-01T00:00:00.000Z";
const task = (id: string, fields: Record<string, unknown>) => ({
  id,
  createdAt: `2025-01-01T00:00:0${id.at(-1)}.000Z`,
  priority: 4,
  due: null,
  completedAt: null,
  description: "",
  sectionId: null,
  projectId: null,
  ...fields,
});

const state = buildState({
  projects: [
    { id: "home", name: "Home", description: "Around the house" },
    { id: "garden", name: "Garden", parentId: "home" },
    { id: "work", name: "Work/Office" },
    { id: "gone", name: "Gone", deleted: true },
  ],
  sections: [{ id: "errands", name: "Errands", projectId: "home", createdAt: AT }],
  tasks: [
    task("t1", {
      title: "fix the door",
      projectId: "home",
      priority: 1,
      due: { date: "2025-01-20", time: null, recurrence: null },
    }),
    task("t2", {
      title: "buy milk",
      projectId: "home",
      sectionId: "errands",
      description: "two litres\n\noat",
    }),
    task("t3", {
      title: "mow",
      projectId: "garden",
      completedAt: AT,
      due: { date: "2025-01-21", time: "09:00", recurrence: null },
    }),
    task("t4", {
      title: "water plants",
      projectId: "garden",
      due: {
        date: "2025-01-22",
        time: "18:00",
        endTime: "18:45",
        recurrence: { unit: "week", interval: 2, weekdays: [3], fromCompletion: false },
      },
    }),
    task("t5", {
      title: "call mom",
      due: {
        date: "2025-01-23",
        time: null,
        recurrence: { unit: "day", interval: 1, fromCompletion: false },
      },
    }),
    task("t6", {
      title: "hidden",
      projectId: "gone",
      due: { date: "2025-01-24", time: null, recurrence: null },
    }),
  ],
  pages: [
    { id: "p1", title: "Plans", projectId: "home", createdAt: AT, order: 1, content: "P1" },
    { id: "p2", title: "Plans", projectId: "home", createdAt: AT, order: 2, content: "P2" },
    {
      id: "p3",
      title: "Paint",
      projectId: "home",
      parentId: "p1",
      createdAt: AT,
      order: 1,
      content: "",
    },
    { id: "p4", title: "  ", projectId: null, createdAt: AT, order: 1, content: "P4" },
  ],
});

/** Stands in for the block editor's export. */
const pageMarkdown = (content: string) => (content === "" ? "" : `text of ${content}`);

describe("markdownExport", () => {
  it("writes a project's folder with its sections, sub-projects and pages", () => {
    const files = Object.fromEntries(
      markdownExport(state, "home", pageMarkdown).map((file) => [file.path, file.text]),
    );
    expect(files).toEqual({
      "Home/Home.md":
        "# Home\n\nAround the house\n\n- [ ] fix the door (due 2025-01-20) p1\n\n## Errands\n\n- [ ] buy milk\n  two litres\n\n  oat\n",
      "Home/Pages/Plans.md": "# Plans\n\ntext of P1\n",
      "Home/Pages/Plans/Paint.md": "# Paint\n",
      "Home/Pages/Plans (2).md": "# Plans\n\ntext of P2\n",
      "Home/Garden/Garden.md":
        "# Garden\n\n- [x] mow (due 2025-01-21 09:00)\n- [ ] water plants (due 2025-01-22 18:00-18:45 every 2 weeks)\n",
    });
  });

  it("writes everything: the Inbox, pages without a project and every project", () => {
    const paths = markdownExport(state, null, pageMarkdown).map((file) => file.path);
    expect(paths).toEqual([
      "Inbox.md",
      "Pages/Untitled.md",
      "Home/Home.md",
      "Home/Pages/Plans.md",
      "Home/Pages/Plans/Paint.md",
      "Home/Pages/Plans (2).md",
      "Home/Garden/Garden.md",
      "Work Office/Work Office.md",
    ]);
  });

  it.each([
    ["a/b\\c", "a b c"],
    ["  ..hidden", "hidden"],
    ["", "Untitled"],
    ["tab\there", "tab here"],
    ["x".repeat(150), "x".repeat(100)],
  ])("names %j as %j", (name, expected) => {
    expect(fileName(name)).toBe(expected);
  });
});

describe("calendarExport", () => {
  it("exports the open dated tasks that an iCalendar reader reads back", () => {
    const parsed = new ICAL.Component(ICAL.parse(calendarExport(state, null)));
    const events = parsed.getAllSubcomponents("vevent").map((vevent) => {
      const event = new ICAL.Event(vevent);
      const rule = vevent.getFirstPropertyValue("rrule") as ICAL.Recur | null;
      return {
        summary: event.summary,
        start: event.startDate.toString(),
        end: event.endDate.toString(),
        rule: rule ? rule.toString() : null,
      };
    });
    expect(events.sort((a, b) => a.start.localeCompare(b.start))).toEqual([
      { summary: "fix the door", start: "2025-01-20", end: "2025-01-21", rule: null },
      {
        summary: "water plants",
        start: "2025-01-22T18:00:00",
        end: "2025-01-22T18:45:00",
        rule: "FREQ=WEEKLY;INTERVAL=2;BYDAY=WE",
      },
      { summary: "call mom", start: "2025-01-23", end: "2025-01-24", rule: "FREQ=DAILY" },
    ]);
  });

  it("keeps to a project and its sub-projects when asked", () => {
    const text = calendarExport(state, new Set(["home", "garden"]));
    expect(text).toContain("SUMMARY:fix the door");
    expect(text).toContain("SUMMARY:water plants");
    expect(text).not.toContain("call mom");
  });
});
