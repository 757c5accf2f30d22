import { describe, expect, it } from "vitest";
import type { Page, Project } from "./entities";
import {
  comparePageSiblings,
  compareProjectSiblings,
  placeAmongSiblings,
  type Placeable,
} from "./ordering";

const list = (...orders: (number | null)[]): Placeable[] =>
  orders.map((order, i) => ({ id: `s${i}`, order }));

const place = (siblings: Placeable[], beforeId: string | null, movingId = "m") => [
  ...placeAmongSiblings(siblings, movingId, beforeId, "project"),
];

describe("placeAmongSiblings", () => {
  it.each([
    ["alone", list(), null, [["m", 0]]],
    ["at the end after 5000", list(0, 5000), null, [["m", 6000]]],
    ["before a first sibling at 0", list(0, 1000), "s0", [["m", -1000]]],
    ["between 1000 and 2000", list(1000, 2000), "s1", [["m", 1500]]],
    ["between fractions", list(-0.5, 0.25), "s1", [["m", -0.125]]],
  ] as const)("places one item %s", (_label, siblings, beforeId, expected) => {
    expect(place([...siblings], beforeId)).toEqual(expected);
  });

  it.each([
    [
      "between two equal orders",
      list(1000, 1000, 3000),
      "s1",
      [
        ["s0", 0],
        ["m", 1000],
        ["s1", 2000],
      ],
    ],
    [
      "next to an unordered sibling",
      list(0, null, 2000),
      "s1",
      [
        ["m", 1000],
        ["s1", 2000],
        ["s2", 3000],
      ],
    ],
    [
      "after an unordered last sibling",
      list(0, 1000, null),
      null,
      [
        ["s2", 2000],
        ["m", 3000],
      ],
    ],
    [
      "before an unordered first sibling",
      list(null, 5),
      "s0",
      [
        ["m", 0],
        ["s0", 1000],
        ["s1", 2000],
      ],
    ],
  ] as const)(
    "renumbers %s, writing only the orders that differ",
    (_label, siblings, beforeId, expected) => {
      expect(place([...siblings], beforeId)).toEqual(expected);
    },
  );

  it("returns nothing when the item is already in place", () => {
    const siblings = [...list(0, 1000, 2000)];
    expect(place(siblings, "s2", "s1")).toEqual([]);
    expect(place(siblings, null, "s2")).toEqual([]);
    expect(place(siblings, "s1", "s0")).toEqual([]);
  });

  it("moves within the list with one value when there is room", () => {
    expect(place(list(0, 1000, 2000), "s0", "s2")).toEqual([["s2", -1000]]);
    expect(place(list(0, 1000, 2000), null, "s0")).toEqual([["s0", 3000]]);
    expect(place(list(0, 1000, 2000), "s2", "s0")).toEqual([["s0", 1500]]);
  });

  it.each(["project", "page"] as const)("refuses an unknown before id as an unknown %s", (kind) => {
    expect(() => placeAmongSiblings(list(0), "m", "nope", kind)).toThrow(
      new Error(`Unknown ${kind}: nope`),
    );
    // The moving item is not among the others, so it cannot be its own neighbour.
    expect(() => placeAmongSiblings(list(0), "s0", "s0", kind)).toThrow(`Unknown ${kind}: s0`);
  });

  it("renumbers instead of colliding once double precision runs out", () => {
    let siblings: Placeable[] = [
      { id: "a", order: 1 },
      { id: "b", order: 2 },
    ];
    const renumberedAt: number[] = [];
    for (let n = 0; n < 200; n++) {
      const id = `x${n}`;
      // Always straight after "a": between "a" and the previous insertion.
      const placed = placeAmongSiblings(siblings, id, siblings[1].id, "page");
      if (placed.size > 1) renumberedAt.push(n);
      const updated = siblings.map((s) => ({ ...s, order: placed.get(s.id) ?? s.order }));
      siblings = [updated[0], { id, order: placed.get(id) ?? null }, ...updated.slice(1)];
      const orders = siblings.map((s) => s.order ?? Number.NaN);
      expect(orders.every((order, i) => i === 0 || order > orders[i - 1])).toBe(true);
    }
    // 1 and 2 are 2^52 steps of precision apart; the next renumbering is far off.
    expect(renumberedAt).toEqual([52]);
    expect(siblings.map((s) => s.order)).toEqual(expect.arrayContaining([0, 1000, 53 * 1000]));
  });

  it("renumbers when huge neighbours leave no finite midpoint or step", () => {
    const max = Number.MAX_VALUE;
    expect(place(list(max * 0.9, max), "s1")).toEqual([
      ["s0", 0],
      ["m", 1000],
      ["s1", 2000],
    ]);
    expect(place(list(-max), "s0")).toEqual([
      ["m", 0],
      ["s0", 1000],
    ]);
  });
});

const project = (id: string, name: string, order: number | null): Project => ({
  id,
  name,
  order,
  deleted: false,
  parentId: null,
  favorite: false,
  archived: false,
  color: null,
  description: "",
});

const page = (id: string, createdAt: string, order: number | null): Page => ({
  id,
  createdAt,
  order,
  projectId: null,
  parentId: null,
  title: id,
  icon: null,
  content: "",
  deleted: false,
});

const ids = (items: { id: string }[]) => items.map((item) => item.id);

describe("sibling orders", () => {
  it("lists projects by order (ties by id), then the unordered by name, then id", () => {
    const projects = [
      project("u3", "beta", null),
      project("o2", "zeta", 1000),
      project("u2", "Alpha", null),
      project("o1", "zeta", 1000),
      project("o0", "omega", -5),
      project("u1", "Alpha", null),
      project("u0", "alpha", null),
    ];
    expect(ids([...projects].sort(compareProjectSiblings))).toEqual([
      "o0",
      "o1",
      "o2",
      "u0",
      "u1",
      "u2",
      "u3",
    ]);
  });

  it("lists pages by order, then by creation time for equal or missing orders, then id", () => {
    const pages = [
      page("n2", "2025-01-01", null),
      page("e2", "2024-01-01", 500),
      page("n1", "2024-06-01", null),
      page("e1", "2025-01-01", 500),
      page("e0", "2025-01-01", 500),
      page("f", "2030-01-01", -1),
    ];
    expect(ids([...pages].sort(comparePageSiblings))).toEqual(["f", "e2", "e0", "e1", "n1", "n2"]);
  });
});
