import { describe, expect, it } from "vitest";
import { clampSidebarWidth, parseStoredWidth, sidebarLimit } from "./sidebarWidth";

describe("sidebar width", () => {
  it.each([
    [undefined, 420],
    [Number.NaN, 420],
    [400, 220],
    [700, 315],
    [1000, 420],
    [1280, 420],
  ])("window %s allows at most %s", (windowWidth, limit) => {
    expect(sidebarLimit(windowWidth)).toBe(limit);
  });

  it("shows a stored 300 as 220 in a 400 px window and as 300 again when wider", () => {
    expect(clampSidebarWidth(300, 400)).toBe(220);
    expect(clampSidebarWidth(300, 1000)).toBe(300);
  });

  it.each([
    [300.6, 1000, 301],
    [100, 1000, 220],
    [999, 1000, 420],
    [Number.POSITIVE_INFINITY, 1000, 250],
  ])("clamps %s in a %s px window to %s", (width, windowWidth, expected) => {
    expect(clampSidebarWidth(width, windowWidth)).toBe(expected);
  });

  it.each([
    ["300", 300],
    ["220", 220],
    ["420", 420],
    ["300.4", 300],
    ["219", 250],
    ["421", 250],
    ["abc", 250],
    ["", 250],
    ["   ", 250],
    [null, 250],
    ["Infinity", 250],
  ])("stored %j starts at %s", (stored, width) => {
    expect(parseStoredWidth(stored)).toBe(width);
  });
});
