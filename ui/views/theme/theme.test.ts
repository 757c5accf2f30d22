// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from "vitest";
import { SCHEME_PROPERTIES } from "./schemes";
import { applyTextSize, loadTextSize, readTextSize, steppedTextSize } from "./textSize";
import { applyTheme, readScheme, readThemeMode } from "./theme";

beforeEach(() => localStorage.clear());

describe("theme", () => {
  it.each([
    ["blue", "system"],
    ["dark", "dark"],
    [null, "system"],
  ])("stored mode %j reads %j", (stored, mode) => {
    if (stored !== null) localStorage.setItem("tallyfern.theme", stored);
    expect(readThemeMode()).toBe(mode);
  });

  it("reads an unknown scheme as ember", () => {
    localStorage.setItem("tallyfern.scheme", "teal");
    expect(readScheme()).toBe("ember");
  });

  it("sets the 19 scheme properties inline and removes them all for ember", () => {
    const root = document.documentElement;
    applyTheme("light", "ocean", root);
    expect(root.getAttribute("data-theme")).toBe("light");
    expect(SCHEME_PROPERTIES).toHaveLength(19);
    expect(root.style.getPropertyValue("--bg")).toBe("#fbfdfe");
    expect(root.style.getPropertyValue("--focus")).toBe("#195f7a");
    applyTheme("dark", "ocean", root);
    expect(root.style.getPropertyValue("--btn-fill")).toBe("#1d6682");
    applyTheme("system", "ember", root);
    expect(root.hasAttribute("data-theme")).toBe(false);
    expect(SCHEME_PROPERTIES.filter((name) => root.style.getPropertyValue(name) !== "")).toEqual(
      [],
    );
  });
});

describe("text size", () => {
  it.each([
    ["xl", "larger", "xl"],
    ["xs", "smaller", "xs"],
    ["md", "larger", "lg"],
    ["lg", "reset", "md"],
  ] as const)("%s made %s is %s", (size, step, next) => {
    expect(steppedTextSize(size, step)).toBe(next);
  });

  it("zooms the page outside the host, and stores only what the user applies", () => {
    localStorage.setItem("tallyfern.text-size", "huge");
    loadTextSize();
    expect(readTextSize()).toBe("md");
    expect(localStorage.getItem("tallyfern.text-size")).toBe("huge");
    applyTextSize("xl");
    expect(document.documentElement.style.getPropertyValue("zoom")).toBe("1.25");
    expect(localStorage.getItem("tallyfern.text-size")).toBe("xl");
    applyTextSize("md");
    expect(document.documentElement.style.getPropertyValue("zoom")).toBe("");
  });
});
