// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from "vitest";
import { readFlag, readMap, readSet, writeFlag, writeMapEntry, writeSet } from "./preferences";

const KEY = "tallyfern.collapsedSections";

beforeEach(() => localStorage.clear());

describe("preference sets", () => {
  it.each([
    ["missing", null, []],
    ["an array", '["a","b"]', ["a", "b"]],
    ["an array with non-strings", '["a",1,null,{"x":1},"b"]', ["a", "b"]],
    ["an object", '{"a":"b"}', []],
    ["a number", "12", []],
    ["null", "null", []],
    ["text that is not JSON", "[oops", []],
  ])("read %s as the strings it holds", (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    expect([...readSet(KEY)]).toEqual(expected);
  });

  it("replaces a corrupted value on the next write", () => {
    localStorage.setItem(KEY, '{"not":"a set"}');
    const members = readSet(KEY);
    members.add("s1");
    writeSet(KEY, members);
    expect(localStorage.getItem(KEY)).toBe('["s1"]');
  });

  it("stores a flag as the set holding its member, or the empty set", () => {
    writeFlag("tallyfern.completedCollapsed", "collapsed", true);
    expect(localStorage.getItem("tallyfern.completedCollapsed")).toBe('["collapsed"]');
    expect(readFlag("tallyfern.completedCollapsed", "collapsed")).toBe(true);
    writeFlag("tallyfern.completedCollapsed", "collapsed", false);
    expect(localStorage.getItem("tallyfern.completedCollapsed")).toBe("[]");
  });
});

describe("preference maps", () => {
  const MAP = "tallyfern.projectTab";

  it.each([
    ["an object", '{"p1":"notes","p2":3,"p3":null}', [["p1", "notes"]]],
    ["an array", '["notes"]', []],
    ["null", "null", []],
    ["broken JSON", "{", []],
  ])("read %s keeping only string entries", (_, stored, expected) => {
    localStorage.setItem(MAP, stored);
    expect([...readMap(MAP)]).toEqual(expected);
  });

  it("writes one entry into the stored map and deletes with null", () => {
    localStorage.setItem(MAP, '{"p1":"notes","junk":7}');
    writeMapEntry(MAP, "p2", "notes");
    expect(JSON.parse(localStorage.getItem(MAP)!)).toEqual({ p1: "notes", p2: "notes" });
    writeMapEntry(MAP, "p1", null);
    expect(JSON.parse(localStorage.getItem(MAP)!)).toEqual({ p2: "notes" });
  });
});

describe("storage that refuses access", () => {
  it("reads defaults and loses writes without failing", () => {
    const original = Storage.prototype.getItem;
    const originalSet = Storage.prototype.setItem;
    Storage.prototype.getItem = () => {
      throw new Error("denied");
    };
    Storage.prototype.setItem = () => {
      throw new Error("quota");
    };
    try {
      expect(readSet(KEY).size).toBe(0);
      expect(readMap(KEY).size).toBe(0);
      expect(() => writeSet(KEY, ["a"])).not.toThrow();
      expect(() => writeMapEntry(KEY, "a", "b")).not.toThrow();
    } finally {
      Storage.prototype.getItem = original;
      Storage.prototype.setItem = originalSet;
    }
  });
});
