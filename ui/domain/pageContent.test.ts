import { describe, expect, it } from "vitest";
import type { Change, JsonValue } from "../core/change";
import { formatHlc } from "../core/hlc";
import { isValidPageContent, supersededPageContent } from "./pageContent";

const stamp = (n: number) => formatHlc(1_700_000_000_000 + n, 0, "n");
const content = (id: string, n: number, value: JsonValue, field = "content"): Change => ({
  entity: "page",
  id,
  field,
  value,
  hlc: stamp(n),
});

describe("isValidPageContent", () => {
  it.each([
    ["the empty document", '{"v":1,"blocks":[]}', true],
    ["empty text", "", true],
    ["1,000,000 code units", "a".repeat(1_000_000), true],
    ["1,000,000 quotes (JSON 2,000,002)", '"'.repeat(1_000_000), true],
    ["1,000,001 code units", "a".repeat(1_000_001), false],
    ["1,000,000 control characters (JSON 6,000,002)", "\u0001".repeat(1_000_000), false],
    ["JSON of exactly 3,000,000", "\u0001".repeat(499_999) + "abcd", true],
    ["JSON of 3,000,001", "\u0001".repeat(499_999) + "abcde", false],
    ["null", null, false],
    ["an object", { v: 1 }, false],
  ])("%s", (_label, value, expected) => {
    expect(isValidPageContent(value)).toBe(expected);
  });
});

describe("supersededPageContent", () => {
  it("keeps an older change whose only newer rival is oversized", () => {
    const oversized = "a".repeat(1_000_001);
    const result = supersededPageContent([
      content("p", 1, "one"),
      content("p", 2, "two"),
      content("p", 3, oversized),
    ]);
    expect(result).toEqual(new Set([stamp(1)]));
  });

  it("judges each page by its own newest valid content, in any list order", () => {
    const result = supersededPageContent([
      content("b", 9, "b-newest"),
      content("a", 5, 42),
      content("a", 7, "a-newest"),
      content("a", 3, "a-old"),
      content("b", 2, "b-old"),
      content("c", 4, null),
      content("c", 6, "c-only"),
      content("a", 8, "not content", "title"),
      { ...content("a", 1, "malformed stamp"), hlc: "1-0001-n" },
      { ...content("a", 0, "other kind"), entity: "task" },
      null,
      "junk",
    ]);
    expect(result).toEqual(new Set([stamp(5), stamp(3), stamp(2), stamp(4)]));
  });

  it("finds nothing without a valid newer change", () => {
    expect(supersededPageContent([content("p", 1, 5), content("p", 2, null)])).toEqual(new Set());
    expect(supersededPageContent([])).toEqual(new Set());
  });
});
