import { describe, expect, it } from "vitest";
import { CODE_LANGUAGES, matchingLanguages, readCodeLanguage } from "./codeLanguages";
import { menuPlacement } from "./LanguageMenu";
import { GRAMMARS } from "./highlighter";

describe("reading a stored language", () => {
  it.each<[unknown, string]>([
    ["js", "javascript"],
    [" TS ", "typescript"],
    ["c++", "cpp"],
    ["yml", "yaml"],
    ["golang", "go"],
    ["none", "text"],
    ["", "text"],
    ["brainfuck", "text"],
    [undefined, "text"],
    [42, "text"],
  ])("%j reads as %s", (value, id) => {
    expect(readCodeLanguage(value).id).toBe(id);
  });

  it("has a grammar for every language but plain text", () => {
    const ids = CODE_LANGUAGES.map((language) => language.id).filter((id) => id !== "text");
    expect(Object.keys(GRAMMARS).sort()).toEqual(ids.sort());
  });
});

describe("searching languages", () => {
  const names = (query: string) => matchingLanguages(query).map((language) => language.name);

  it.each<[string, string[]]>([
    ["sh", ["Bash"]],
    ["  SCRIPT ", ["Bash", "JavaScript", "TypeScript"]],
    // Bash by "shellscript", Diff by "patch", JSON by "jsonc".
    ["c", ["Bash", "C", "C++", "CSS", "Diff", "Dockerfile", "JavaScript", "JSON", "TypeScript"]],
    ["patch", ["Diff"]],
    ["zzz", []],
  ])("%j lists %j", (query, expected) => {
    expect(names(query)).toEqual(expected);
  });

  it("lists every language in table order for an empty query", () => {
    expect(names("")).toEqual(CODE_LANGUAGES.map((language) => language.name));
  });
});

describe("placing the language menu", () => {
  const window = { width: 800, height: 600 };
  const menu = { width: 220, height: 300 };

  it.each<[string, { left: number; top: number; bottom: number }, { left: number; top: number }]>([
    [
      "below the button when it fits",
      { left: 100, top: 100, bottom: 124 },
      { left: 100, top: 128 },
    ],
    ["above it near the bottom", { left: 100, top: 400, bottom: 424 }, { left: 100, top: 96 }],
    ["never above the top margin", { left: 100, top: 250, bottom: 400 }, { left: 100, top: 8 }],
    ["inside the right edge", { left: 700, top: 100, bottom: 124 }, { left: 572, top: 128 }],
    ["inside the left edge", { left: -20, top: 100, bottom: 124 }, { left: 8, top: 128 }],
  ])("%s", (_label, button, expected) => {
    expect(menuPlacement(button, menu, window)).toEqual(expected);
  });

  it("stays below when it ends exactly 8 px above the bottom", () => {
    expect(menuPlacement({ left: 0, top: 260, bottom: 288 }, menu, window).top).toBe(292);
  });
});
