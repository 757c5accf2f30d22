import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { EMPTY_PAGE_CONTENT, type PagePatch } from "./pageOperations";
import {
  isStrictlyIncreasing,
  NOW_ISO,
  openDomainFixture,
  rows,
  writeChecks,
  type DomainFixture,
} from "./testing/domainFixture";

let f: DomainFixture;

const home = (id: string, parentId: string | null = null, more = {}) => ({
  id,
  projectId: "home",
  parentId,
  ...more,
});

// In "home": tree > tree-a, tree-b (tree is linked into work); p1 > … > p6 as
// deep as pages go; pair > pair-kid of height 2; loop-1 and loop-2 are each
// other's parent; gone is deleted with a child. In "work": w1, w2 ordered.
beforeEach(async () => {
  f = await openDomainFixture();
  await f.seed({
    projects: [{ id: "home" }, { id: "work" }, { id: "shelf", archived: true }],
    pages: [
      home("tree", null, { createdAt: "1" }),
      home("tree-a", "tree", { createdAt: "2" }),
      home("tree-b", "tree", { createdAt: "3" }),
      home("lone"),
      home("p1"),
      home("p2", "p1"),
      home("p3", "p2"),
      home("p4", "p3"),
      home("p5", "p4"),
      home("p6", "p5"),
      home("pair"),
      home("pair-kid", "pair"),
      home("loop-1", "loop-2"),
      home("loop-2", "loop-1"),
      home("gone", null, { deleted: true }),
      home("under-gone", "gone"),
      { id: "w1", projectId: "work", parentId: null, order: 1000 },
      { id: "w2", projectId: "work", parentId: null, order: 2000 },
      { id: "on-shelf", projectId: "shelf", parentId: null },
    ],
    pageLinks: [
      { pageId: "tree", projectId: "work", deleted: false },
      { pageId: "lone", projectId: "work", deleted: false },
    ],
  });
});
afterEach(() => f.close());

const { expectRefused, expectNothingWritten } = writeChecks(() => f);

const LOOP_MESSAGE =
  "That page is in a loop of sub-pages (from edits on two devices); move it to the top level first";
const TOO_LARGE =
  "Page is too large to save: content is at most 1000000 characters. Split it into sub-pages.";

describe("addPage", () => {
  it("creates an untitled empty page without an order", async () => {
    const id = await f.domain.addPage(null, "   ");
    const written = await f.written();
    expect(rows(written)).toEqual([
      ["page", id, "projectId", null],
      ["page", id, "parentId", null],
      ["page", id, "title", "Untitled"],
      ["page", id, "icon", null],
      ["page", id, "content", EMPTY_PAGE_CONTENT],
      ["page", id, "createdAt", NOW_ISO],
      ["page", id, "deleted", false],
    ]);
    expect(EMPTY_PAGE_CONTENT).toBe('{"v":1,"blocks":[]}');
    expect(isStrictlyIncreasing(written)).toBe(true);
    expect((await f.state()).pages.get(id)?.title).toBe("Untitled");
  });

  it("writes the trimmed title, the icon, the content and the parent it was given", async () => {
    const content = "c".repeat(1_000_000);
    const id = await f.domain.addPage("home", " Notes ", { parentId: "p5", icon: "📄", content });
    expect(rows(await f.written()).slice(0, 5)).toEqual([
      ["page", id, "projectId", "home"],
      ["page", id, "parentId", "p5"],
      ["page", id, "title", "Notes"],
      ["page", id, "icon", "📄"],
      ["page", id, "content", content],
    ]);
  });

  it.each<[string, string | null, string | undefined, object, string]>([
    [
      "a title over 200",
      "home",
      ` ${"t".repeat(201)} `,
      {},
      "Page title is at most 200 characters",
    ],
    [
      "an icon over 16",
      "home",
      "x",
      { icon: "i".repeat(17) },
      "Page icon is at most 16 characters",
    ],
    ["content over a million", "home", "x", { content: "c".repeat(1_000_001) }, TOO_LARGE],
    ["an archived project", "shelf", "x", {}, "Unknown project: shelf"],
    ["an unknown project", "nope", "x", {}, "Unknown project: nope"],
    [
      "a parent in another project",
      "home",
      "x",
      { parentId: "w1" },
      "A page can only be moved within its project",
    ],
    ["a deleted parent", "home", "x", { parentId: "gone" }, "Unknown page: gone"],
    [
      "a parent below a deleted page",
      "home",
      "x",
      { parentId: "under-gone" },
      "Unknown page: under-gone",
    ],
    ["an unknown parent", "home", "x", { parentId: "nope" }, "Unknown page: nope"],
    [
      "a parent at depth 6",
      "home",
      undefined,
      { parentId: "p6" },
      "Pages can be nested at most 6 levels deep",
    ],
    ["a parent in a loop", "home", "x", { parentId: "loop-1" }, LOOP_MESSAGE],
  ])("refuses %s", async (_case, projectId, title, options, message) => {
    await expectRefused(() => f.domain.addPage(projectId, title, options), message);
  });
});

describe("updatePage", () => {
  it("writes the given fields that differ, the title as typed", async () => {
    await f.domain.updatePage("lone", { title: "lone", icon: "⭐" });
    await f.domain.updatePage("lone", { content: "{}", icon: null, title: "  spaced  " });
    await f.domain.updatePage("lone", { title: "" });
    expect(rows(await f.written())).toEqual([
      ["page", "lone", "icon", "⭐"],
      ["page", "lone", "title", "  spaced  "],
      ["page", "lone", "icon", null],
      ["page", "lone", "content", "{}"],
      ["page", "lone", "title", ""],
    ]);
  });

  it("writes nothing when nothing differs", async () => {
    await expectNothingWritten(() =>
      f.domain.updatePage("lone", { title: "lone", icon: null, content: "" }),
    );
  });

  it.each<[string, string, PagePatch, string]>([
    ["a long title", "lone", { title: "t".repeat(201) }, "Page title is at most 200 characters"],
    ["a long icon", "lone", { icon: "i".repeat(17) }, "Page icon is at most 16 characters"],
    ["oversized content", "lone", { content: "c".repeat(1_000_001) }, TOO_LARGE],
    ["a deleted page", "gone", { title: "x" }, "Unknown page: gone"],
    ["a page below a deleted one", "under-gone", { title: "x" }, "Unknown page: under-gone"],
    ["a page of an archived project", "on-shelf", { title: "x" }, "Unknown page: on-shelf"],
  ])("refuses %s", async (_case, id, patch, message) => {
    await expectRefused(() => f.domain.updatePage(id, patch), message);
  });
});

describe("movePage", () => {
  it("ends the links of a root page that becomes a sub-page", async () => {
    await f.domain.movePage("tree", "lone");
    expect(rows(await f.written())).toEqual([
      ["page", "tree", "parentId", "lone"],
      ["pagelink", "tree|work", "deleted", true],
      ["page", "tree", "order", 0],
    ]);
    await expectRefused(() => f.domain.linkPage("tree", "work"), "Only a root page can be linked");
  });

  it("keeps the links of a page moved to the top level", async () => {
    await f.domain.movePage("tree-a", null, "tree");
    expect(rows(await f.written()).map(([, id, field]) => `${id} ${field}`)).not.toContain(
      "tree|work deleted",
    );
  });

  it("writes one order between ordered siblings and renumbers unordered ones", async () => {
    await f.domain.movePage("w2", null, "w1");
    await f.domain.movePage("pair", "p4");
    expect(rows(await f.written())).toEqual([
      ["page", "w2", "order", 0],
      ["page", "pair", "parentId", "p4"],
      ["page", "p5", "order", 0],
      ["page", "pair", "order", 1000],
    ]);
  });

  it.each([
    ["already last", "w2", null, null],
    ["already last, before id absent", "w2", null, undefined],
    ["before itself under the same parent", "tree-a", "tree", "tree-a"],
  ])("writes nothing when %s", async (_case, id, parentId, beforeId) => {
    await expectNothingWritten(() => f.domain.movePage(id, parentId, beforeId));
  });

  it.each([
    ["into itself", "tree", "tree", null, "A page cannot be moved into itself or its sub-pages"],
    [
      "into a sub-page",
      "tree",
      "tree-b",
      null,
      "A page cannot be moved into itself or its sub-pages",
    ],
    ["into another project", "lone", "w1", null, "A page can only be moved within its project"],
    ["into a loop", "lone", "loop-2", null, LOOP_MESSAGE],
    ["too deep", "pair", "p5", null, "Pages can be nested at most 6 levels deep"],
    ["before itself under a new parent", "lone", "p1", "lone", "Unknown page: lone"],
    ["before a page of another parent", "lone", null, "tree-a", "Unknown page: tree-a"],
    ["when dead", "under-gone", null, null, "Unknown page: under-gone"],
  ])("refuses a move %s", async (_case, id, parentId, beforeId, message) => {
    await expectRefused(() => f.domain.movePage(id, parentId, beforeId), message);
  });
});

describe("setPageHome", () => {
  it("moves the root and its sub-pages, and ends a link into the new home", async () => {
    await f.domain.setPageHome("tree", "work");
    expect(rows(await f.written())).toEqual([
      ["page", "tree", "projectId", "work"],
      ["page", "tree-a", "projectId", "work"],
      ["page", "tree-b", "projectId", "work"],
      ["pagelink", "tree|work", "deleted", true],
    ]);
  });

  it("takes a page out of every project, and writes nothing when it is home already", async () => {
    await expectNothingWritten(() => f.domain.setPageHome("lone", "home"));
    await f.domain.setPageHome("lone", null);
    expect(rows(await f.written())).toEqual([["page", "lone", "projectId", null]]);
  });

  it.each([
    ["a sub-page", "tree-a", "work", "Only a root page can change its home project"],
    ["an archived project", "lone", "shelf", "Unknown project: shelf"],
    ["a dead page", "gone", "work", "Unknown page: gone"],
  ])("refuses %s", async (_case, id, projectId, message) => {
    await expectRefused(() => f.domain.setPageHome(id, projectId), message);
  });
});

describe("page links", () => {
  it("links once, and brings a removed link back under the same id", async () => {
    const link = [
      ["pagelink", "pair|work", "pageId", "pair"],
      ["pagelink", "pair|work", "projectId", "work"],
      ["pagelink", "pair|work", "deleted", false],
    ];
    await f.domain.linkPage("pair", "work");
    expect(rows(await f.written())).toEqual(link);
    await expectNothingWritten(() => f.domain.linkPage("pair", "work"));
    await f.domain.unlinkPage("pair", "work");
    expect(rows(await f.written())).toEqual([["pagelink", "pair|work", "deleted", true]]);
    await f.domain.linkPage("pair", "work");
    expect(rows(await f.written())).toEqual(link);
    expect((await f.state()).pageLinks.get("pair|work")?.deleted).toBe(false);
  });

  it("unlinks without checking the page or the project", async () => {
    await expectNothingWritten(() => f.domain.unlinkPage("nope", "nowhere"));
    await f.domain.unlinkPage("pair", "work");
    expect(await f.written()).toEqual([]);
  });

  it.each([
    ["a sub-page", "tree-a", "work", "Only a root page can be linked"],
    ["its own project", "lone", "home", "The page already belongs to that project"],
    ["an archived project", "lone", "shelf", "Unknown project: shelf"],
    ["a dead page", "gone", "work", "Unknown page: gone"],
  ])("refuses to link %s", async (_case, pageId, projectId, message) => {
    await expectRefused(() => f.domain.linkPage(pageId, projectId), message);
  });
});

describe("deletePage", () => {
  it("writes deleted true on the page alone, also when it is dead already", async () => {
    await f.domain.deletePage("tree");
    await f.domain.deletePage("under-gone");
    expect(rows(await f.written())).toEqual([
      ["page", "tree", "deleted", true],
      ["page", "under-gone", "deleted", true],
    ]);
  });

  it("refuses an unknown page", async () => {
    await expectRefused(() => f.domain.deletePage("nope"), "Unknown page: nope");
  });
});
