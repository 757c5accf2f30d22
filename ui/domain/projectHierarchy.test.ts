import { describe, expect, it } from "vitest";
import type { State } from "./entities";
import {
  archivedProjects,
  effectiveParent,
  favoriteProjects,
  flattenProjectTree,
  isProjectArchived,
  isProjectGone,
  isProjectUnavailable,
  projectChildren,
  projectDescendants,
  projectParentChoices,
  projectPath,
  projectSubtreeHeight,
  projectTree,
} from "./projectHierarchy";
import { buildState } from "./testing/states";

const ids = (items: readonly { id: string }[]) => items.map((item) => item.id);
const pathIds = (state: State, id: string) => ids(projectPath(state, id));
const treeRows = (state: State, collapsed?: ReadonlySet<string>) =>
  flattenProjectTree(projectTree(state), collapsed).map(
    (row) => `${"  ".repeat(row.depth - 1)}${row.project.id}${row.hasChildren ? "+" : ""}`,
  );
const parentOf = (state: State, id: string) => {
  const project = state.projects.get(id);
  return project ? effectiveParent(state, project) : undefined;
};

describe("effective parents", () => {
  const state = buildState({
    projects: [
      { id: "a", parentId: "b" },
      { id: "b", parentId: "a" },
      { id: "c", parentId: "a" },
      { id: "self", parentId: "self" },
      { id: "orphan", parentId: "missing" },
      { id: "x", parentId: "y", order: 0 },
      { id: "y", parentId: "z", deleted: true },
      { id: "z", archived: true },
    ],
  });

  it.each([
    ["a", null, "in a loop with b"],
    ["b", null, "in a loop with a"],
    ["c", null, "below a loop"],
    ["self", null, "its own parent"],
    ["orphan", null, "under a missing parent"],
    ["x", "y", "under a deleted parent"],
    ["y", "z", "under an archived parent"],
  ] as [string, string | null, string][])("%s has effective parent %s (%s)", (id, expected) => {
    expect(parentOf(state, id)).toBe(expected);
  });

  it("shows looped and orphaned projects at the top level with depth 1", () => {
    for (const id of ["a", "b", "c", "self", "orphan"]) expect(pathIds(state, id)).toEqual([id]);
    expect(treeRows(state)).toEqual(["a", "b", "c", "orphan", "self"]);
    expect(pathIds(state, "x")).toEqual(["z", "y", "x"]);
    expect(projectPath(state, "missing")).toEqual([]);
  });
});

describe("hiding by ancestry", () => {
  const state = buildState({
    projects: [
      { id: "root" },
      { id: "gone", parentId: "root", deleted: true },
      { id: "underGone", parentId: "gone" },
      { id: "deepGone", parentId: "underGone", archived: true },
      { id: "arch", archived: true },
      { id: "underArch", parentId: "arch", archived: true, favorite: true },
      { id: "deepArch", parentId: "underArch" },
      { id: "loop1", parentId: "loop2" },
      { id: "loop2", parentId: "loop1", deleted: true },
      { id: "fav", favorite: true },
    ],
  });

  it.each([
    ["root", false, false],
    ["gone", true, false],
    ["underGone", true, false],
    ["deepGone", true, true],
    ["arch", false, true],
    ["deepArch", false, true],
    ["loop1", true, false],
    ["missing", false, false],
  ])("%s: gone %s, archived %s", (id, gone, archived) => {
    expect(isProjectGone(state, id)).toBe(gone);
    expect(isProjectArchived(state, id)).toBe(archived);
    expect(isProjectUnavailable(state, id)).toBe(gone || archived);
  });

  it("leaves gone projects out everywhere and archived ones out unless asked", () => {
    expect(treeRows(state)).toEqual(["fav", "root"]);
    const withArchived = projectChildren(state, true);
    expect(ids(withArchived.get(null) ?? [])).toEqual(["arch", "fav", "root"]);
    expect(ids(withArchived.get("arch") ?? [])).toEqual(["underArch"]);
    expect(withArchived.has("gone")).toBe(false);
    expect(projectChildren(state).has("arch")).toBe(false);
    expect(isProjectUnavailable(state, null)).toBe(false);
  });

  it("lists only the topmost archived projects and only visible favourites", () => {
    expect(ids(archivedProjects(state))).toEqual(["arch"]);
    expect(ids(favoriteProjects(state))).toEqual(["fav"]);
  });
});

describe("names, depths and choices", () => {
  it("sorts by locale-aware name, equal names by id", () => {
    const state = buildState({
      projects: [
        { id: "p9", name: "Work", favorite: true, archived: true },
        { id: "p2", name: "Beta", favorite: true },
        { id: "p5", name: "Work", favorite: true },
        { id: "p1", name: "Work", favorite: true },
        { id: "p3", name: "alpha", favorite: true },
        { id: "p7", name: "Zed", archived: true },
        { id: "p8", name: "work", archived: true },
      ],
    });
    expect(ids(favoriteProjects(state))).toEqual(["p3", "p2", "p1", "p5"]);
    expect(ids(projectChildren(state).get(null) ?? [])).toEqual(["p3", "p2", "p1", "p5"]);
    expect(ids(archivedProjects(state))).toEqual(["p8", "p9", "p7"]);
  });

  // 1 > 2 > 3 > 4, with 2 also holding an archived 2a and a deleted 2d with a child.
  const state = buildState({
    projects: [
      { id: "1" },
      { id: "2", parentId: "1" },
      { id: "3", parentId: "2" },
      { id: "4", parentId: "3" },
      { id: "2a", parentId: "2", archived: true },
      { id: "2a1", parentId: "2a" },
      { id: "2d", parentId: "2", deleted: true },
      { id: "2d1", parentId: "2d" },
      { id: "m" },
      { id: "m1", parentId: "m" },
      { id: "other" },
    ],
  });

  it("measures heights with archived children and without gone ones", () => {
    expect(projectSubtreeHeight(state, "1")).toBe(4);
    expect(projectSubtreeHeight(state, "2a")).toBe(2);
    expect(projectSubtreeHeight(state, "4")).toBe(1);
    expect(projectSubtreeHeight(state, "2d")).toBe(1);
    expect(projectSubtreeHeight(state, "missing")).toBe(0);
  });

  it("lists descendants in pre-order, archived ones on request", () => {
    expect(projectDescendants(state, "1")).toEqual(["2", "3", "4"]);
    expect(projectDescendants(state, "1", true)).toEqual(["2", "2a", "2a1", "3", "4"]);
    expect(projectDescendants(state, "2d")).toEqual([]);
    expect(projectDescendants(state, "missing")).toEqual([]);
  });

  it("flattens with collapsed projects keeping their own row", () => {
    expect(treeRows(state)).toEqual(["1+", "  2+", "    3+", "      4", "m+", "  m1", "other"]);
    expect(treeRows(state, new Set(["2", "m1"]))).toEqual(["1+", "  2+", "m+", "  m1", "other"]);
  });

  const choices = (moving?: string) =>
    projectParentChoices(state, moving).map((row) => `${row.project.id}${row.disabled ? "!" : ""}`);

  it("disables parents too deep for the moving subtree and leaves the subtree out", () => {
    expect(choices()).toEqual(["1", "2", "3", "4!", "m", "m1", "other"]);
    // m has height 2: it fits only under depth 1 or 2.
    expect(choices("m")).toEqual(["1", "2", "3!", "4!", "other"]);
    // 2 has height 3 (2 > 3 > 4): only top-level parents fit.
    expect(choices("2")).toEqual(["1", "m", "m1!", "other"]);
  });
});
