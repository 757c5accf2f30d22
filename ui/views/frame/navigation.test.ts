import { describe, expect, it } from "vitest";
import { buildState } from "../../domain/testing/states";
import {
  effectiveView,
  INBOX,
  pushView,
  sameView,
  START_HISTORY,
  stepTarget,
  type History,
  type View,
} from "./navigation";

const state = buildState({
  projects: [
    { id: "live" },
    { id: "deleted", deleted: true },
    { id: "archived", archived: true },
    { id: "child-of-deleted", parentId: "deleted" },
  ],
  pages: [{ id: "page" }, { id: "dead-page", projectId: "deleted" }],
});

const project = (id: string): View => ({ kind: "project", id });

describe("views", () => {
  it.each<[View, View, boolean]>([
    [{ kind: "inbox" }, { kind: "inbox" }, true],
    [{ kind: "inbox" }, { kind: "today" }, false],
    [project("a"), project("a"), true],
    [project("a"), project("b"), false],
    [project("a"), { kind: "page", id: "a" }, false],
  ])("%j and %j are the same: %s", (a, b, same) => {
    expect(sameView(a, b)).toBe(same);
  });

  it.each<[View, View]>([
    [{ kind: "today" }, { kind: "today" }],
    [project("live"), project("live")],
    [project("deleted"), INBOX],
    [project("archived"), INBOX],
    [project("child-of-deleted"), INBOX],
    [project("missing"), INBOX],
    [
      { kind: "page", id: "page" },
      { kind: "page", id: "page" },
    ],
    [{ kind: "page", id: "dead-page" }, INBOX],
  ])("%j shows as %j", (view, shown) => {
    expect(effectiveView(view, state)).toEqual(shown);
  });
});

describe("history", () => {
  const walk = (...views: View[]): History => views.reduce(pushView, START_HISTORY);

  it("starts on Today and adds nothing for the view already current", () => {
    expect(START_HISTORY.stack).toEqual([{ kind: "today" }]);
    expect(pushView(START_HISTORY, { kind: "today" })).toBe(START_HISTORY);
  });

  it("drops the forward entries when going somewhere new after stepping back", () => {
    const history = walk(INBOX, project("live"), { kind: "upcoming" });
    const back2 = { ...history, index: history.index - 2 };
    expect(pushView(back2, project("live")).stack).toEqual([
      { kind: "today" },
      INBOX,
      project("live"),
    ]);
  });

  it("skips entries that are no longer valid, in both directions", () => {
    const history = walk(project("live"), project("deleted"), INBOX);
    expect(stepTarget(history, -1, state)).toBe(1);
    expect(stepTarget({ ...history, index: 1 }, 1, state)).toBe(3);
  });

  it("has nowhere to go when only invalid entries remain", () => {
    const history = { stack: [project("deleted"), project("archived"), INBOX], index: 2 };
    expect(stepTarget(history, -1, state)).toBeNull();
    expect(stepTarget(history, 1, state)).toBeNull();
  });
});
