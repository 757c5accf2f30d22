import { describe, expect, it } from "vitest";
import { Materializer } from "../../domain/materializer";
import { changesOf, seedChanges, stamper } from "../../domain/testing/states";
import { SearchIndex } from "./searchIndex";

function materialized() {
  const materializer = new Materializer();
  const stamp = stamper("seed");
  materializer.add(
    seedChanges(
      {
        projects: [
          { id: "home", name: "Home renovation" },
          { id: "gone", name: "Old garden", deleted: true },
        ],
        tasks: [
          { id: "t1", title: "Call plumber", description: "about the leaking kitchen tap" },
          { id: "t2", title: "Plumbing quote", completedAt: "2025-01-01T00:00:00.000Z" },
          { id: "t3", title: "Plant tulips", projectId: "gone" },
        ],
        pages: [{ id: "p1", title: "Plumbing notes" }],
      },
      stamp,
    ),
  );
  const add = (...changes: Parameters<typeof changesOf>) => materializer.add(changesOf(...changes));
  return { state: () => materializer.state(), add, stamp };
}

const found = (index: SearchIndex, query: string) =>
  index.search(query, 10).map((hit) => `${hit.kind}:${hit.id}`);

describe("SearchIndex", () => {
  it("finds by a word of the description, by prefixes, and needs every word", () => {
    const { state } = materialized();
    const index = new SearchIndex();
    index.update(state());
    expect(found(index, "kitchen")).toEqual(["task:t1"]);
    expect(found(index, "reno")).toEqual(["project:home"]);
    expect(found(index, "call plum")).toEqual(["task:t1"]);
    expect(found(index, "")).toEqual([]);
  });

  it("ranks open records before completed tasks and leaves out what is out of sight", () => {
    const { state } = materialized();
    const index = new SearchIndex();
    index.update(state());
    const hits = found(index, "plum");
    expect(hits.at(-1)).toBe("task:t2");
    expect(hits.toSorted()).toEqual(["page:p1", "task:t1", "task:t2"]);
    expect(found(index, "tulips")).toEqual([]);
  });

  it("follows renames, additions and deletions without a rebuild", () => {
    const { state, add, stamp } = materialized();
    const index = new SearchIndex();
    index.update(state());
    add("task", { id: "t1", title: "Ring electrician" }, stamp);
    add("task", { id: "t9", title: "Buy plums" }, stamp);
    add("page", { id: "p1", deleted: true }, stamp);
    index.update(state());
    expect(found(index, "ring")).toEqual(["task:t1"]);
    expect(found(index, "plum")).toEqual(["task:t9", "task:t2"]);
    // Home, the four tasks (one hidden by its deleted project, left out of the hits).
    expect(index.size).toBe(5);
  });
});
