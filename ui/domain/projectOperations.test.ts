import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { NewProjectOptions, ProjectPatch } from "./projectOperations";
import {
  isStrictlyIncreasing,
  NOW_ISO,
  openDomainFixture,
  rows,
  writeChecks,
  type DomainFixture,
} from "./testing/domainFixture";

let f: DomainFixture;

// d1 > d2 > d3 > d4 is as deep as projects go; tall > tall-kid has height 2.
beforeEach(async () => {
  f = await openDomainFixture();
  await f.seed({
    projects: [
      { id: "home", color: "red", description: "Chores" },
      { id: "c1", parentId: "home", order: 1000 },
      { id: "c2", parentId: "home", order: 2000 },
      { id: "u" },
      { id: "u1", parentId: "u" },
      { id: "u2", parentId: "u" },
      { id: "d1" },
      { id: "d2", parentId: "d1" },
      { id: "d3", parentId: "d2" },
      { id: "d4", parentId: "d3" },
      { id: "tall" },
      { id: "tall-kid", parentId: "tall" },
      { id: "a" },
      { id: "a-kid", parentId: "a", archived: true },
      { id: "a-grandkid", parentId: "a-kid" },
      { id: "shelf", archived: true },
      { id: "bin", deleted: true },
      { id: "in-bin", parentId: "bin" },
    ],
  });
});
afterEach(() => f.close());

const { expectRefused, expectNothingWritten } = writeChecks(() => f);

describe("addProject", () => {
  it("writes the trimmed name, deleted and parent, and nothing else by default", async () => {
    const id = await f.domain.addProject("  Garden ");
    expect(rows(await f.written())).toEqual([
      ["project", id, "name", "Garden"],
      ["project", id, "deleted", false],
      ["project", id, "parentId", null],
    ]);
  });

  it("adds the colour (null included) and a non-empty description, then the order", async () => {
    const id = await f.domain.addProject("Beds", "home", {
      color: null,
      description: "  soil ",
      beforeId: null,
    });
    const written = await f.written();
    expect(rows(written)).toEqual([
      ["project", id, "name", "Beds"],
      ["project", id, "deleted", false],
      ["project", id, "parentId", "home"],
      ["project", id, "color", null],
      ["project", id, "description", "soil"],
      ["project", id, "order", 3000],
    ]);
    expect(isStrictlyIncreasing(written)).toBe(true);
  });

  it("renumbers unordered siblings to place the new project before one of them", async () => {
    const id = await f.domain.addProject("mid", "u", { beforeId: "u2", description: " " });
    expect(rows(await f.written()).slice(3)).toEqual([
      ["project", "u1", "order", 0],
      ["project", id, "order", 1000],
      ["project", "u2", "order", 2000],
    ]);
  });

  it("accepts an archived parent and a project name of exactly 120", async () => {
    await f.domain.addProject("n".repeat(120), "shelf");
    expect(await f.written()).toHaveLength(3);
  });

  it.each<[string, string, string | null, NewProjectOptions, string]>([
    ["a blank name", "  ", null, {}, "Project name is required"],
    ["a name over 120", "n".repeat(121), null, {}, "Project name is at most 120 characters"],
    [
      "a description over 500",
      "P",
      null,
      { description: "d".repeat(501) },
      "Description is at most 500 characters",
    ],
    ["an unknown colour", "P", null, { color: "pink" }, "Unknown colour: pink"],
    ["an unknown parent", "P", "nope", {}, "Unknown project: nope"],
    ["a deleted parent", "P", "bin", {}, "Unknown project: bin"],
    ["a parent inside a deleted one", "P", "in-bin", {}, "Unknown project: in-bin"],
    ["a parent at depth 4", "P", "d4", {}, "Projects can be nested at most 4 levels deep"],
    ["a before id that is no sibling", "P", "home", { beforeId: "u1" }, "Unknown project: u1"],
  ])("refuses %s", async (_case, name, parentId, options, message) => {
    await expectRefused(() => f.domain.addProject(name, parentId, options), message);
  });
});

describe("updateProject", () => {
  it("writes only the given fields that differ, in the order name, description, colour", async () => {
    await f.domain.updateProject("home", { name: "home", color: "blue" });
    await f.domain.updateProject("home", {
      color: "teal",
      description: " Other ",
      name: " House ",
    });
    expect(rows(await f.written())).toEqual([
      ["project", "home", "color", "blue"],
      ["project", "home", "name", "House"],
      ["project", "home", "description", "Other"],
      ["project", "home", "color", "teal"],
    ]);
  });

  it("writes nothing when nothing differs, and updates archived projects", async () => {
    await expectNothingWritten(() =>
      f.domain.updateProject("home", { name: " home ", description: "Chores ", color: "red" }),
    );
    await f.domain.updateProject("shelf", { color: null, description: "" });
    expect(await f.written()).toEqual([]);
    await f.domain.updateProject("shelf", { color: "grey" });
    expect(rows(await f.written())).toEqual([["project", "shelf", "color", "grey"]]);
  });

  it.each<[string, string, ProjectPatch, string]>([
    ["a deleted project", "bin", { name: "x" }, "Unknown project: bin"],
    ["a project inside a deleted one", "in-bin", { name: "x" }, "Unknown project: in-bin"],
    ["a blank name", "home", { name: "" }, "Project name is required"],
    ["a long name", "home", { name: "n".repeat(121) }, "Project name is at most 120 characters"],
    [
      "a long description",
      "home",
      { description: "d".repeat(501) },
      "Description is at most 500 characters",
    ],
    // the values are checked before the project
    ["an unknown colour", "nope", { color: "pink" }, "Unknown colour: pink"],
  ])("refuses %s", async (_case, id, patch, message) => {
    await expectRefused(() => f.domain.updateProject(id, patch), message);
  });
});

describe("moveProject", () => {
  it("writes the new parent only, leaving the order", async () => {
    await f.domain.moveProject("c1", "u");
    await f.domain.moveProject("tall", "d2");
    await f.domain.moveProject("c2", null);
    expect(rows(await f.written())).toEqual([
      ["project", "c1", "parentId", "u"],
      ["project", "tall", "parentId", "d2"],
      ["project", "c2", "parentId", null],
    ]);
    expect((await f.state()).projects.get("c1")?.order).toBe(1000);
  });

  it("writes nothing when the parent stays", async () => {
    await expectNothingWritten(() => f.domain.moveProject("c1", "home"));
  });

  it.each([
    ["into itself", "a", "a", "A project cannot be moved into itself or its sub-projects"],
    [
      "into an archived child",
      "a",
      "a-kid",
      "A project cannot be moved into itself or its sub-projects",
    ],
    [
      "into its grandchild",
      "a",
      "a-grandkid",
      "A project cannot be moved into itself or its sub-projects",
    ],
    ["with height 2 under depth 3", "tall", "d3", "Projects can be nested at most 4 levels deep"],
    ["under an unknown parent", "a", "nope", "Unknown project: nope"],
    ["when deleted", "bin", null, "Unknown project: bin"],
  ])("refuses a move %s", async (_case, id, parentId, message) => {
    await expectRefused(() => f.domain.moveProject(id, parentId), message);
  });
});

describe("placeProject", () => {
  it("writes the new parent, then one order between the neighbours", async () => {
    await f.domain.placeProject("tall", "home", "c2");
    expect(rows(await f.written())).toEqual([
      ["project", "tall", "parentId", "home"],
      ["project", "tall", "order", 1500],
    ]);
  });

  it("reorders among the same siblings with order changes only", async () => {
    await f.domain.placeProject("c2", "home", "c1");
    expect(rows(await f.written())).toEqual([["project", "c2", "order", 0]]);
  });

  it.each([
    ["already in place", "c1", "home", "c2"],
    ["already last", "c2", "home", null],
    ["before itself under the same parent", "c1", "home", "c1"],
  ])("writes nothing when %s", async (_case, id, parentId, beforeId) => {
    await expectNothingWritten(() => f.domain.placeProject(id, parentId, beforeId));
  });

  it.each([
    ["before itself under a new parent", "c1", "u", "c1", "Unknown project: c1"],
    ["before a project of another parent", "c1", "home", "u1", "Unknown project: u1"],
    [
      "into its own subtree",
      "a",
      "a-grandkid",
      null,
      "A project cannot be moved into itself or its sub-projects",
    ],
    ["too deep", "tall", "d3", null, "Projects can be nested at most 4 levels deep"],
    ["when deleted", "bin", null, null, "Unknown project: bin"],
  ])("refuses a place %s", async (_case, id, parentId, beforeId, message) => {
    await expectRefused(() => f.domain.placeProject(id, parentId, beforeId), message);
  });
});

describe("renameProject", () => {
  it("writes the trimmed name when it differs, without a length check", async () => {
    await f.domain.renameProject("home", " home ");
    await f.domain.renameProject("shelf", "n".repeat(300));
    expect(rows(await f.written())).toEqual([["project", "shelf", "name", "n".repeat(300)]]);
  });

  it.each([
    ["a blank name", "home", " ", "Project name is required"],
    ["a deleted project", "bin", "x", "Unknown project: bin"],
    ["an unknown project", "nope", "x", "Unknown project: nope"],
  ])("refuses %s", async (_case, id, name, message) => {
    await expectRefused(() => f.domain.renameProject(id, name), message);
  });
});

describe("favourite and archived flags", () => {
  it("write the flag only when it changes", async () => {
    await f.domain.setProjectArchived("shelf", true);
    await f.domain.setProjectFavorite("home", false);
    expect(await f.written()).toEqual([]);
    await f.domain.setProjectFavorite("shelf", true);
    await f.domain.setProjectArchived("shelf", false);
    await f.domain.setProjectArchived("home", true);
    expect(rows(await f.written())).toEqual([
      ["project", "shelf", "favorite", true],
      ["project", "shelf", "archived", false],
      ["project", "home", "archived", true],
    ]);
  });

  it("refuse a project that is gone", async () => {
    await expectRefused(
      () => f.domain.setProjectFavorite("in-bin", true),
      "Unknown project: in-bin",
    );
    await expectRefused(() => f.domain.setProjectArchived("bin", true), "Unknown project: bin");
  });
});

describe("deleteProject", () => {
  it("writes deleted true on the project alone, also when it is already gone", async () => {
    await f.domain.deleteProject("a");
    await f.domain.deleteProject("in-bin");
    expect(rows(await f.written())).toEqual([
      ["project", "a", "deleted", true],
      ["project", "in-bin", "deleted", true],
    ]);
  });

  it("refuses an unknown project", async () => {
    await expectRefused(() => f.domain.deleteProject("nope"), "Unknown project: nope");
  });
});

describe("sections", () => {
  it("addSection writes name, project, creation time and deleted, also in an archived project", async () => {
    const id = await f.domain.addSection("shelf", "  Later ");
    expect(rows(await f.written())).toEqual([
      ["section", id, "name", "Later"],
      ["section", id, "projectId", "shelf"],
      ["section", id, "createdAt", NOW_ISO],
      ["section", id, "deleted", false],
    ]);
  });

  it("renameSection writes the name even when unchanged; deleted sections still exist", async () => {
    await f.seed({ sections: [{ id: "s1", name: "Now", projectId: "home", deleted: true }] });
    await f.domain.renameSection("s1", " Now ");
    await f.domain.deleteSection("s1");
    expect(rows(await f.written())).toEqual([
      ["section", "s1", "name", "Now"],
      ["section", "s1", "deleted", true],
    ]);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ["a blank new name", () => f.domain.addSection("home", "\t"), "Section name is required"],
    ["a deleted project", () => f.domain.addSection("bin", "x"), "Unknown project: bin"],
    ["an unknown project", () => f.domain.addSection("nope", "x"), "Unknown project: nope"],
    ["a blank rename", () => f.domain.renameSection("s?", " "), "Section name is required"],
    ["renaming an unknown section", () => f.domain.renameSection("s?", "x"), "Unknown section: s?"],
    ["deleting an unknown section", () => f.domain.deleteSection("s?"), "Unknown section: s?"],
  ])("refuse %s", async (_case, call, message) => {
    await expectRefused(call, message);
  });
});
