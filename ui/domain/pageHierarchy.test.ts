import { describe, expect, it } from "vitest";
import type { State } from "./entities";
import {
  childPages,
  effectivePageParent,
  flattenPageTree,
  isPageDead,
  isPageDeletedByAncestry,
  isPageInLoop,
  linkedProjectsOfPage,
  livePageLinks,
  pageChildren,
  pageDescendants,
  pagePath,
  pageSubtreeHeight,
  projectPageTree,
} from "./pageHierarchy";
import { buildState } from "./testing/states";

const ids = (items: readonly { id: string }[]) => items.map((item) => item.id);

const state = buildState({
  projects: [
    { id: "A", name: "Zulu" },
    { id: "B" },
    { id: "C", name: "alpha" },
    { id: "arch", archived: true },
    { id: "gone", deleted: true },
    { id: "underGone", parentId: "gone" },
  ],
  pages: [
    { id: "a1", projectId: "A" },
    { id: "a2", projectId: "A", parentId: "a1" },
    { id: "a3", projectId: "A", parentId: "a2" },
    { id: "a4", projectId: "A", parentId: "a3" },
    { id: "ax", projectId: "A", parentId: "b1" },
    { id: "b1", projectId: "B" },
    { id: "b2", projectId: "B", parentId: "b1" },
    { id: "l1", projectId: "A", parentId: "l2" },
    { id: "l2", projectId: "A", parentId: "l1" },
    { id: "ly", projectId: "A", parentId: "l1" },
    // y's parent z sits in another project, and z's parent is y again.
    { id: "x", projectId: "A", parentId: "y" },
    { id: "y", projectId: "A", parentId: "z" },
    { id: "z", projectId: "B", parentId: "y" },
    { id: "d1", projectId: "A", deleted: true },
    { id: "d2", projectId: "A", parentId: "d1" },
    { id: "d3", projectId: "B", parentId: "d1" },
    { id: "n1", projectId: null },
    { id: "n2", projectId: null, parentId: "n1" },
    { id: "ar1", projectId: "arch" },
    { id: "ug1", projectId: "underGone" },
  ],
  pageLinks: [
    { pageId: "b1", projectId: "A" },
    { pageId: "b1", projectId: "C" },
    { pageId: "n1", projectId: "A" },
    { pageId: "b2", projectId: "A" },
    { pageId: "a1", projectId: "A" },
    { pageId: "b1", projectId: "arch" },
    { pageId: "b1", projectId: "underGone" },
    { pageId: "b1", projectId: "missing" },
    { pageId: "ar1", projectId: "A" },
    { pageId: "d1", projectId: "B" },
    { pageId: "missing", projectId: "A" },
    { pageId: "n1", projectId: "B", deleted: true },
  ],
});

const page = (id: string) => {
  const found = state.pages.get(id);
  if (!found) throw new Error(`no page ${id}`);
  return found;
};

const rows = (s: State, projectId: string | null, collapsed?: ReadonlySet<string>) =>
  flattenPageTree(projectPageTree(s, projectId), collapsed).map(
    (row) => `${"  ".repeat(row.depth - 1)}${row.page.id}${row.hasChildren ? "+" : ""}`,
  );

describe("page parents and hiding", () => {
  it.each([
    ["a2", "a1", false, false],
    ["ax", null, false, false],
    ["l1", null, true, false],
    ["ly", null, true, false],
    ["x", null, true, false],
    ["z", null, true, false],
    ["d1", null, false, true],
    ["d2", "d1", false, true],
    ["d3", null, false, false],
    ["n2", "n1", false, false],
  ])(
    "%s: effective parent %s, in a loop %s, deleted by ancestry %s",
    (id, parent, loop, deleted) => {
      expect(effectivePageParent(state, page(id))).toBe(parent);
      expect(isPageInLoop(state, id)).toBe(loop);
      expect(isPageDeletedByAncestry(state, page(id))).toBe(deleted);
    },
  );

  it.each([
    ["a1", false],
    ["d2", true],
    ["ar1", true],
    ["ug1", true],
    ["n1", false],
    ["missing", false],
  ])("%s is dead: %s", (id, dead) => {
    expect(isPageDead(state, id)).toBe(dead);
  });

  it("lists nothing for an unavailable project", () => {
    expect(pageChildren(state, "arch").size).toBe(0);
    expect(pageChildren(state, "underGone").size).toBe(0);
    expect(projectPageTree(state, "arch")).toEqual([]);
  });
});

describe("page links", () => {
  it("keeps only links of live root pages into other available projects", () => {
    expect(ids(livePageLinks(state))).toEqual(["b1|A", "b1|C", "n1|A"]);
  });

  it("names the linking projects of a live root page in name order", () => {
    expect(linkedProjectsOfPage(state, "b1")).toEqual(["C", "A"]);
    for (const id of ["b2", "d1", "missing", "a1"])
      expect(linkedProjectsOfPage(state, id)).toEqual([]);
  });
});

describe("page trees", () => {
  it("joins own roots and linked pages in sibling order, subtrees from each home project", () => {
    const tree = projectPageTree(state, "A");
    expect(rows(state, "A")).toEqual([
      "a1+",
      "  a2+",
      "    a3+",
      "      a4",
      "ax",
      "b1+",
      "  b2",
      "l1",
      "l2",
      "ly",
      "n1+",
      "  n2",
      "x",
      "y",
    ]);
    const linked = tree
      .filter((node) => node.linked)
      .map((node) => [node.page.id, node.homeProjectId]);
    expect(linked).toEqual([
      ["b1", "B"],
      ["n1", null],
    ]);
    expect(tree.find((node) => node.page.id === "b1")?.children[0]).toMatchObject({
      linked: false,
      depth: 2,
      homeProjectId: "B",
    });
  });

  it("keeps subtrees in their own project, pages of no project together, and collapses", () => {
    expect(rows(state, "B")).toEqual(["b1+", "  b2", "d3", "z"]);
    expect(rows(state, null)).toEqual(["n1+", "  n2"]);
    expect(rows(state, "A", new Set(["a2", "b1"]))).toEqual([
      "a1+",
      "  a2+",
      "ax",
      "b1+",
      "l1",
      "l2",
      "ly",
      "n1+",
      "  n2",
      "x",
      "y",
    ]);
  });

  it("orders roots by manual order, then creation time, then id", () => {
    const ordered = buildState({
      projects: [{ id: "P" }, { id: "Q" }],
      pages: [
        { id: "late", projectId: "P", createdAt: "2025-03-01" },
        { id: "early", projectId: "P", createdAt: "2025-01-01" },
        { id: "placed", projectId: "P", createdAt: "2025-09-01", order: 5 },
        { id: "linked", projectId: "Q", createdAt: "2025-02-01" },
      ],
      pageLinks: [{ pageId: "linked", projectId: "P" }],
    });
    expect(rows(ordered, "P")).toEqual(["placed", "early", "linked", "late"]);
  });

  it("shows a page linked twice into one project once", () => {
    const linked = buildState({
      projects: [{ id: "P" }, { id: "Q" }],
      pages: [{ id: "g", projectId: "Q" }],
      pageLinks: [{ pageId: "g", projectId: "P" }],
    });
    // A stray second link record for the same page and project, under another id.
    const duplicate = { id: "stray", pageId: "g", projectId: "P", deleted: false };
    const withDuplicate: State = {
      ...linked,
      pageLinks: new Map([...linked.pageLinks, [duplicate.id, duplicate]]),
    };
    expect(rows(withDuplicate, "P")).toEqual(["g"]);
  });
});

describe("page paths, children and depth", () => {
  it("walks paths by effective parent", () => {
    expect(ids(pagePath(state, "a4"))).toEqual(["a1", "a2", "a3", "a4"]);
    expect(ids(pagePath(state, "ax"))).toEqual(["ax"]);
    expect(ids(pagePath(state, "x"))).toEqual(["x"]);
    expect(pagePath(state, "missing")).toEqual([]);
  });

  it("measures subtrees within the page's project", () => {
    expect(pageSubtreeHeight(state, "a1")).toBe(4);
    expect(pageSubtreeHeight(state, "a4")).toBe(1);
    // ax hangs from b1 but lives in another project.
    expect(pageSubtreeHeight(state, "b1")).toBe(2);
    expect(pageSubtreeHeight(state, "missing")).toBe(0);
    expect(pageDescendants(state, "a1")).toEqual(["a2", "a3", "a4"]);
    expect(pageDescendants(state, "b1")).toEqual(["b2"]);
    expect(pageDescendants(state, "missing")).toEqual([]);
  });

  it("gives children of live pages only", () => {
    expect(ids(childPages(state, "a1"))).toEqual(["a2"]);
    expect(ids(childPages(state, "n1"))).toEqual(["n2"]);
    expect(childPages(state, "d1")).toEqual([]);
    expect(childPages(state, "missing")).toEqual([]);
  });
});
