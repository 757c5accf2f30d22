import { describe, expect, it } from "vitest";
import type { Change, EntityKind, JsonValue } from "../core/change";
import { formatHlc } from "../core/hlc";
import { emptyState } from "./entities";
import { Materializer } from "./materializer";
import { stamper, stateOf, T0 } from "./testing/states";

const change = (
  entity: string,
  id: string,
  field: string,
  value: JsonValue,
  hlc: string,
): Change => ({ entity, id, field, value, hlc });

const at = (ms: number, node = "n") => formatHlc(T0 + ms, 0, node);

const due = (fields: Record<string, JsonValue> = {}): JsonValue => ({
  date: "2025-03-01",
  time: null,
  recurrence: null,
  ...fields,
});

const REQUIRED: Record<EntityKind, [string, JsonValue][]> = {
  task: [["title", "Buy milk"]],
  project: [["name", "Home"]],
  section: [["name", "Later"]],
  page: [["title", "Notes"]],
  pagelink: [
    ["pageId", "p1"],
    ["projectId", "pr1"],
  ],
};

const STATE_KEY = {
  task: "tasks",
  project: "projects",
  section: "sections",
  page: "pages",
  pagelink: "pageLinks",
} as const;

function recordAfter(kind: EntityKind, extra: Change[]) {
  const base = REQUIRED[kind].map(([field, value], i) => change(kind, "x", field, value, at(i)));
  return stateOf([...base, ...extra])[STATE_KEY[kind]].get("x");
}

describe("field validation", () => {
  // [kind, field, a valid value, invalid values that must not replace it]
  const table: [EntityKind, string, JsonValue, JsonValue[]][] = [
    ["task", "title", "Call mom", ["", 5, null, true, ["x"], { a: 1 }]],
    ["task", "projectId", "pr", [5, false, {}, []]],
    ["task", "sectionId", null, [7, true, ["s"]]],
    ["task", "priority", 2, [0, 5, 2.5, "1", null, true]],
    [
      "task",
      "due",
      due({ time: "10:00", endTime: "11:30" }),
      [
        { date: "2025-03-01", recurrence: null },
        { date: "2025-03-01", time: null },
        due({ date: "2025-3-01" }),
        due({ date: 20250301 }),
        due({ time: "24:00" }),
        due({ time: "9:30" }),
        due({ time: "10:60" }),
        due({ recurrence: [] }),
        due({ recurrence: "daily" }),
        due({ time: "10:00", endTime: "09:00" }),
        due({ time: "10:00", endTime: "10:00" }),
        due({ time: null, endTime: "11:00" }),
        due({ time: "10:00", endTime: "25:00" }),
        due({ time: "10:00", endTime: "" }),
        "2025-03-01",
        [due()],
        5,
      ],
    ],
    ["task", "completedAt", "2025-01-01T10:00:00.000Z", [5, false, {}]],
    ["task", "createdAt", "2025-01-01T10:00:00.000Z", [null, 5]],
    ["task", "deleted", false, ["true", 1, null]],
    ["task", "description", "d".repeat(5000), ["d".repeat(5001), null, 5]],
    ["project", "name", "Work", ["", null, 3]],
    ["project", "deleted", false, ["yes", 0, null]],
    ["project", "parentId", "pr2", [3, {}]],
    ["project", "favorite", true, [1, null, "true"]],
    ["project", "archived", false, ["false", 0]],
    ["project", "order", -2.5, ["1", true, {}]],
    ["project", "color", "c".repeat(64), ["c".repeat(65), 5]],
    ["project", "description", "d".repeat(500), ["d".repeat(501), null]],
    ["section", "name", "Next", ["", null]],
    ["section", "projectId", "pr", [null, 4]],
    ["section", "createdAt", "2025", [null, 4]],
    ["section", "deleted", false, [0, "no"]],
    ["page", "projectId", null, [5, true]],
    ["page", "parentId", "pg", [{}, 1]],
    ["page", "title", "t".repeat(200), ["t".repeat(201), null, 3]],
    ["page", "icon", "i".repeat(16), ["i".repeat(17), 5]],
    ["page", "content", '{"v":1,"blocks":[]}', [null, 5, { v: 1 }, "c".repeat(1_000_001)]],
    ["page", "order", 3000, ["x", false, {}]],
    ["page", "createdAt", "", [null, 1]],
    ["page", "deleted", false, ["no", null]],
    ["pagelink", "pageId", "p2", ["", null, 3]],
    ["pagelink", "projectId", "pr2", ["", null]],
    ["pagelink", "deleted", false, [null, "true"]],
  ];

  it.each(table)(
    "%s.%s keeps its valid value over invalid newer ones",
    (kind, field, valid, bad) => {
      const expected = recordAfter(kind, [change(kind, "x", field, valid, at(10))]);
      expect(expected).toBeDefined();
      expect((expected as unknown as Record<string, unknown>)[field]).toEqual(valid);
      for (const [i, value] of bad.entries()) {
        const record = recordAfter(kind, [
          change(kind, "x", field, valid, at(10)),
          change(kind, "x", field, value, at(20 + i)),
        ]);
        expect(record, `${kind}.${field} = ${JSON.stringify(value)}`).toEqual(expected);
      }
    },
  );

  it("accepts the boundary values", () => {
    const task = recordAfter("task", [
      change("task", "x", "priority", 1, at(10)),
      change("task", "x", "due", due({ time: "23:58", endTime: "23:59", extra: [1] }), at(11)),
    ]);
    expect(task).toMatchObject({
      priority: 1,
      due: { time: "23:58", endTime: "23:59", extra: [1] },
    });
    expect(
      recordAfter("task", [change("task", "x", "due", due({ endTime: null }), at(10))]),
    ).toMatchObject({ due: { endTime: null } });
    expect(recordAfter("page", [change("page", "x", "title", "", at(10))])).toMatchObject({
      title: "",
    });
  });

  it("sizes page content in code units and its JSON form", () => {
    const content = (value: string) =>
      stateOf([
        change("page", "x", "title", "T", at(1)),
        change("page", "x", "content", value, at(2)),
      ]).pages.get("x")?.content;
    expect(content("a".repeat(1_000_000))).toHaveLength(1_000_000);
    // 1,000,000 code units, but six each once escaped as JSON.
    expect(content("\u0001".repeat(1_000_000))).toBe("");
    expect(content("a".repeat(1_000_001))).toBe("");
    // A character outside the BMP counts two.
    expect(content("😀".repeat(500_000))).toHaveLength(1_000_000);
    expect(content("😀".repeat(500_001))).toBe("");
  });

  it("skips malformed changes, unknown kinds and unknown fields", () => {
    const materializer = new Materializer();
    materializer.add([
      null,
      "task",
      [change("task", "t", "title", "A", at(1))],
      { entity: "task", id: "t", field: "title", value: "A" },
      change("task", "t", "title", "A", "123-0001-abc"),
      { entity: "task", id: 7, field: "title", value: "A", hlc: at(1) },
      { entity: ["task"], id: "t", field: "title", value: "A", hlc: at(1) },
      change("label", "t", "title", "A", at(1)),
      change("task", "t", "colour", "red", at(1)),
      change("task", "t", "id", "other", at(1)),
      change("task", "t", "__proto__", "x", at(1)),
      change("toString", "t", "title", "A", at(1)),
    ]);
    expect(materializer.state()).toEqual(emptyState());
    materializer.add([change("task", "t", "title", "A", at(2))]);
    expect(materializer.state().tasks.get("t")).toMatchObject({ id: "t", title: "A" });
  });

  it("skips values that JSON cannot carry, without failing", () => {
    const cyclic: Record<string, unknown> = { date: "2025-03-01", time: null, recurrence: null };
    cyclic.recurrence = cyclic;
    const materializer = new Materializer();
    materializer.add([
      change("task", "t", "title", "T", at(1)),
      change("task", "t", "priority", 2, at(2)),
      { entity: "task", id: "t", field: "due", value: cyclic, hlc: at(3) },
      { entity: "task", id: "t", field: "priority", value: 3n, hlc: at(4) },
      { entity: "task", id: "t", field: "title", value: Symbol("x"), hlc: at(5) },
    ]);
    expect(materializer.state().tasks.get("t")).toMatchObject({
      title: "T",
      priority: 2,
      due: null,
    });
  });

  it("folds what the log could not carry the way the log reads it back", () => {
    const direct = stateOf([
      change("project", "p", "name", "P", at(1)),
      { entity: "project", id: "p", field: "order", value: Number.NaN, hlc: at(2) },
      { entity: "project", id: "p", field: "parentId", hlc: at(3) },
      change("task", "t", "title", "T", at(4)),
      {
        entity: "task",
        id: "t",
        field: "due",
        value: { date: "2025-03-01", time: "10:00", endTime: undefined, recurrence: null },
        hlc: at(5),
      },
    ]);
    const stored = JSON.parse(
      JSON.stringify([
        change("project", "p", "name", "P", at(1)),
        change("project", "p", "order", null, at(2)),
        change("project", "p", "parentId", null, at(3)),
        change("task", "t", "title", "T", at(4)),
        change("task", "t", "due", due({ time: "10:00" }), at(5)),
      ]),
    ) as Change[];
    expect(direct).toEqual(stateOf(stored));
    expect(Object.keys(direct.tasks.get("t")?.due ?? {})).not.toContain("endTime");
  });
});

describe("records", () => {
  it("has no record until the required fields arrive, then keeps earlier fields", () => {
    const materializer = new Materializer();
    materializer.add([
      change("task", "t", "priority", 1, at(1)),
      change("pagelink", "l", "pageId", "p", at(2)),
    ]);
    expect(materializer.state().tasks.size).toBe(0);
    expect(materializer.state().pageLinks.size).toBe(0);
    materializer.add([
      change("task", "t", "title", "T", at(3)),
      change("pagelink", "l", "projectId", "pr", at(4)),
    ]);
    const state = materializer.state();
    expect(state.tasks.get("t")).toEqual({
      id: "t",
      title: "T",
      projectId: null,
      sectionId: null,
      priority: 1,
      due: null,
      completedAt: null,
      createdAt: "",
      deleted: false,
      description: "",
    });
    expect(state.pageLinks.get("l")).toEqual({
      id: "l",
      pageId: "p",
      projectId: "pr",
      deleted: false,
    });
  });

  it("fills the defaults of every kind, in record field order", () => {
    const state = stateOf([
      change("project", "p", "name", "P", at(1)),
      change("section", "s", "name", "S", at(2)),
      change("page", "g", "title", "G", at(3)),
    ]);
    const project = state.projects.get("p");
    expect(project && Object.keys(project)).toEqual([
      "id",
      "name",
      "deleted",
      "parentId",
      "favorite",
      "archived",
      "order",
      "color",
      "description",
    ]);
    expect(project).toEqual({
      id: "p",
      name: "P",
      deleted: false,
      parentId: null,
      favorite: false,
      archived: false,
      order: null,
      color: null,
      description: "",
    });
    expect(state.sections.get("s")).toEqual({
      id: "s",
      name: "S",
      projectId: "",
      createdAt: "",
      deleted: false,
    });
    const page = state.pages.get("g");
    expect(page && Object.keys(page)).toEqual([
      "id",
      "projectId",
      "parentId",
      "title",
      "icon",
      "content",
      "order",
      "createdAt",
      "deleted",
    ]);
    expect(page).toMatchObject({ projectId: null, icon: null, content: "", order: null });
  });

  it("gives each task its own copy of the due value", () => {
    const value = { date: "2025-03-01", time: "09:00", recurrence: { unit: "day", interval: 1 } };
    const materializer = new Materializer();
    materializer.add([
      change("task", "t", "title", "T", at(1)),
      change("task", "t", "due", value, at(2)),
    ]);
    const first = materializer.state().tasks.get("t");
    value.recurrence.interval = 9;
    value.time = "23:00";
    expect(first?.due).toEqual({
      date: "2025-03-01",
      time: "09:00",
      recurrence: { unit: "day", interval: 1 },
    });
    if (first?.due?.recurrence) first.due.recurrence.interval = 5;
    materializer.add([change("task", "t", "title", "T2", at(3))]);
    expect(materializer.state().tasks.get("t")?.due?.recurrence?.interval).toBe(1);
  });
});

describe("merging", () => {
  const orders = <T>(a: T, b: T) => [
    [a, b],
    [b, a],
  ];

  it.each(orders("older", "newer"))(
    "the newer stamp wins whatever the order (%s first)",
    (first) => {
      const older = change("task", "t", "title", "A", at(1));
      const newer = change("task", "t", "title", "B", at(2));
      const list = first === "older" ? [older, newer] : [newer, older];
      expect(stateOf(list).tasks.get("t")?.title).toBe("B");
    },
  );

  it("orders equal milliseconds by counter, then node id", () => {
    const state = stateOf([
      change("task", "t", "title", "c2-a", formatHlc(T0, 2, "a")),
      change("task", "t", "title", "c10-a", formatHlc(T0, 10, "a")),
      change("task", "t", "title", "c10-b", formatHlc(T0, 10, "b")),
      change("task", "t", "title", "c9-z", formatHlc(T0, 9, "z")),
    ]);
    expect(state.tasks.get("t")?.title).toBe("c10-b");
  });

  // [lower, higher]: the order of the stamps' text, whichever was seen first.
  const stampPairs: [string, string][] = [
    [formatHlc(T0, 0, "a"), formatHlc(T0, 0, "ab")],
    [formatHlc(T0, 0, "ab"), formatHlc(T0, 0, "b")],
    [formatHlc(T0, 9999, "z"), formatHlc(T0 + 1, 0, "a")],
    [formatHlc(T0, 1, "b"), formatHlc(T0, 2, "a")],
    [formatHlc(9_999_999_999_998, 9999, "a"), formatHlc(9_999_999_999_999, 0, "a")],
    [formatHlc(0, 0, "é"), formatHlc(0, 0, "éa")],
  ];

  it.each(stampPairs)("orders %s below %s in either order", (lower, higher) => {
    const low = change("task", "t", "title", "low", lower);
    const high = change("task", "t", "title", "high", higher);
    expect(lower < higher).toBe(true);
    expect(stateOf([low, high]).tasks.get("t")?.title).toBe("high");
    expect(stateOf([high, low]).tasks.get("t")?.title).toBe("high");
  });

  it.each([
    `${formatHlc(T0 + 1, 0, "a").slice(0, 19)}`,
    `${formatHlc(T0 + 1, 0, "a")}\n`,
    formatHlc(T0 + 1, 0, "a").replace("-", "_"),
    formatHlc(T0 + 1, 0, "a").replace("0000-", "00x0-"),
    formatHlc(T0 + 1, 0, "a").replace(/^1/, "x"),
    ` ${formatHlc(T0 + 1, 0, "a")}`,
  ])("skips the malformed stamp %j after a well-formed one of the same node", (stamp) => {
    const state = stateOf([
      change("task", "t", "title", "kept", formatHlc(T0, 0, "a")),
      change("task", "t", "title", "malformed", stamp),
    ]);
    expect(state.tasks.get("t")?.title).toBe("kept");
  });

  it("breaks a tie of equal stamps by the greater JSON text, in either order", () => {
    const stamp = at(5);
    const pairs: [JsonValue, JsonValue, JsonValue][] = [
      ["apple", "banana", "banana"],
      [1, 3, 3],
      [due({ time: "09:00" }), due({ time: "10:00" }), due({ time: "10:00" })],
    ];
    const fields = ["title", "priority", "due"];
    pairs.forEach(([a, b, winner], i) => {
      for (const list of orders(a, b)) {
        const state = stateOf([
          change("task", "t", "title", "base", at(1)),
          ...list.map((value) => change("task", "t", fields[i], value, stamp)),
        ]);
        expect((state.tasks.get("t") as unknown as Record<string, unknown>)[fields[i]]).toEqual(
          winner,
        );
      }
    });
  });

  it.each(["task", "project", "section", "page"] as const)(
    "a %s deleted once stays deleted, whatever comes later",
    (kind) => {
      const required = REQUIRED[kind].map(([f, v]) => change(kind, "x", f, v, at(0)));
      const deleted = change(kind, "x", "deleted", true, at(1));
      const restored = change(kind, "x", "deleted", false, at(2));
      for (const list of orders(deleted, restored)) {
        expect(stateOf([...required, ...list])[STATE_KEY[kind]].get("x")?.deleted).toBe(true);
      }
    },
  );

  it("a page link's deletion is plain last-writer-wins", () => {
    const required = REQUIRED.pagelink.map(([f, v]) => change("pagelink", "x", f, v, at(0)));
    const removed = change("pagelink", "x", "deleted", true, at(1));
    const madeAgain = change("pagelink", "x", "deleted", false, at(2));
    for (const list of orders(removed, madeAgain)) {
      expect(stateOf([...required, ...list]).pageLinks.get("x")?.deleted).toBe(false);
    }
    expect(
      stateOf([
        ...required,
        madeAgain,
        change("pagelink", "x", "deleted", true, at(3)),
      ]).pageLinks.get("x")?.deleted,
    ).toBe(true);
  });

  it("an invalid change neither wins nor hides an older valid value", () => {
    const state = stateOf([
      change("task", "t", "title", "T", at(1)),
      change("task", "t", "priority", 2, at(2)),
      change("task", "t", "priority", 5, at(3)),
      change("task", "t", "priority", 9, at(3)),
    ]);
    expect(state.tasks.get("t")?.priority).toBe(2);
  });
});

describe("state identity", () => {
  it("returns the very same state while nothing changed", () => {
    const materializer = new Materializer();
    const empty = materializer.state();
    expect(materializer.state()).toBe(empty);
    materializer.add([change("task", "t", "title", "T", at(2))]);
    const first = materializer.state();
    expect(first).not.toBe(empty);
    expect(materializer.state()).toBe(first);
    // Losing, invalid and record-less changes change nothing visible.
    materializer.add([
      change("task", "t", "title", "old", at(1)),
      change("task", "t", "priority", 0, at(3)),
      change("project", "p", "color", "red", at(4)),
    ]);
    expect(materializer.state()).toBe(first);
  });

  it("renews only the changed maps and records", () => {
    const stamp = stamper();
    const materializer = new Materializer();
    materializer.add([
      change("task", "t1", "title", "A", stamp()),
      change("task", "t2", "title", "B", stamp()),
      change("project", "p", "name", "P", stamp()),
      change("page", "g", "title", "G", stamp()),
    ]);
    const before = materializer.state();
    materializer.add([
      change("task", "t2", "priority", 1, stamp()),
      change("task", "t2", "title", "C", stamp()),
    ]);
    const after = materializer.state();
    expect(after).not.toBe(before);
    expect(after.tasks).not.toBe(before.tasks);
    expect(after.tasks.get("t1")).toBe(before.tasks.get("t1"));
    expect(after.tasks.get("t2")).not.toBe(before.tasks.get("t2"));
    expect(after.tasks.get("t2")).toMatchObject({ title: "C", priority: 1 });
    expect(before.tasks.get("t2")).toMatchObject({ title: "B", priority: 4 });
    for (const key of ["projects", "sections", "pages", "pageLinks"] as const) {
      expect(after[key]).toBe(before[key]);
    }
    expect(after.projects.get("p")).toBe(before.projects.get("p"));
  });

  it("renews a record that a permanent deletion reaches with an old stamp", () => {
    const materializer = new Materializer();
    materializer.add([
      change("task", "t", "title", "T", at(1)),
      change("task", "t", "deleted", false, at(5)),
    ]);
    const before = materializer.state();
    materializer.add([change("task", "t", "deleted", true, at(2))]);
    const after = materializer.state();
    expect(after.tasks.get("t")?.deleted).toBe(true);
    expect(before.tasks.get("t")?.deleted).toBe(false);
    materializer.add([change("task", "t", "deleted", true, at(3))]);
    expect(materializer.state()).toBe(after);
  });
});
