import { describe, expect, it } from "vitest";
import { buildState } from "../../domain/testing/states";
import { dragScene, dropVerdict, zoneAt, type DropTarget, type DropVerdict } from "./dropVerdict";

// a            b          c
//   a1           b1
//     a1x          b1x
//       a1y          b1y (depth 4)
//   a2
//   a3 (archived: not shown, not a target)
const state = buildState({
  projects: [
    { id: "a", order: 1 },
    { id: "a1", parentId: "a", order: 1 },
    { id: "a1x", parentId: "a1", order: 1 },
    { id: "a1y", parentId: "a1x", order: 1 },
    { id: "a2", parentId: "a", order: 2 },
    { id: "a3", parentId: "a", order: 3, archived: true },
    { id: "b", order: 2 },
    { id: "b1", parentId: "b", order: 1 },
    { id: "b1x", parentId: "b1", order: 1 },
    { id: "b1y", parentId: "b1x", order: 1 },
    { id: "c", order: 3 },
  ],
});

const on = (id: string, zone: "before" | "inside" | "after"): DropTarget => ({
  kind: "project",
  id,
  zone,
});
const ROOT: DropTarget = { kind: "root" };
const move = (parentId: string | null, beforeId: string | null): DropVerdict => ({
  kind: "move",
  parentId,
  beforeId,
});

describe("drop verdicts", () => {
  it.each<[string, string, DropTarget | null, DropVerdict]>([
    ["no target", "c", null, { kind: "none" }],
    ["onto its own row", "a1", on("a1", "inside"), { kind: "invalid" }],
    ["before its own row", "a1", on("a1", "before"), { kind: "invalid" }],
    ["inside a descendant", "a1", on("a1x", "inside"), { kind: "invalid" }],
    ["after a descendant", "a1", on("a1y", "after"), { kind: "invalid" }],
    // a1's subtree is three levels high: only top-level parents can take it.
    ["deep subtree inside a top-level project", "a1", on("b", "inside"), move("b", null)],
    ["deep subtree inside a depth-2 project", "a1", on("b1", "inside"), { kind: "invalid" }],
    ["deep subtree beside a depth-2 project", "a1", on("b1", "after"), move("b", null)],
    ["deep subtree beside a depth-3 project", "a1", on("b1x", "before"), { kind: "invalid" }],
    ["a leaf inside a depth-3 project", "c", on("b1x", "inside"), move("b1x", null)],
    ["a leaf inside a depth-4 project", "c", on("b1y", "inside"), { kind: "invalid" }],
    ["a leaf beside a depth-4 project", "c", on("b1y", "after"), move("b1x", null)],
    ["before the sibling below: already there", "a1", on("a2", "before"), { kind: "noop" }],
    ["after the sibling above: already there", "a2", on("a1", "after"), { kind: "noop" }],
    ["after the sibling below", "a1", on("a2", "after"), move("a", null)],
    ["before the sibling above", "a2", on("a1", "before"), move("a", "a1")],
    ["inside the current parent", "a2", on("a", "inside"), { kind: "noop" }],
    ["inside another parent", "a2", on("b", "inside"), move("b", null)],
    ["top level from below", "a2", ROOT, move(null, null)],
    ["top level when already there", "b", ROOT, { kind: "noop" }],
    ["before a top-level project", "c", on("a", "before"), move(null, "a")],
    ["after a top-level project", "a", on("b", "after"), move(null, "c")],
    ["after the last top-level project", "a", on("c", "after"), move(null, null)],
    ["already last, after the one above", "c", on("b", "after"), { kind: "noop" }],
    ["into another list, before its first", "c", on("a1", "before"), move("a", "a1")],
    ["into another list, after its last", "c", on("a2", "after"), move("a", null)],
    ["an unknown project", "c", on("zz", "after"), { kind: "invalid" }],
  ])("%s", (_, dragged, target, verdict) => {
    expect(dropVerdict(dragScene(state, dragged), target)).toEqual(verdict);
  });

  it("gives an archived sibling no say in where the dragged project lands", () => {
    // a2 is the last shown child of a; a3 is archived behind it.
    expect(dropVerdict(dragScene(state, "c"), on("a2", "after"))).toEqual(move("a", null));
  });
});

describe("zones", () => {
  it.each([
    [0, 32, "before"],
    [7.9, 32, "before"],
    [8, 32, "inside"],
    [24, 32, "inside"],
    [24.1, 32, "after"],
    [32, 32, "after"],
    [0, 0, "inside"],
  ])("%s px into a row of %s px is %s", (offset, height, zone) => {
    expect(zoneAt(offset, height)).toBe(zone);
  });
});
