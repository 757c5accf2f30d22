import { describe, expect, it } from "vitest";
import type { Change } from "../core/change";
import { ANSWER_MAX_BYTES, batchChanges, requestTimeLimitMs } from "./batch";

const change = (n: number, value: Change["value"] = "x"): Change => ({
  entity: "task",
  id: `t${n}`,
  field: "title",
  value,
  hlc: `${String(n).padStart(13, "0")}-0000-node`,
});

describe("batchChanges", () => {
  it("makes one empty batch when there is nothing to push, so a run still pulls", () => {
    expect(batchChanges([])).toEqual([[]]);
  });

  it("closes batches at 500 changes", () => {
    const sizes = batchChanges(Array.from({ length: 1200 }, (_, i) => change(i))).map(
      (b) => b.length,
    );
    expect(sizes).toEqual([500, 500, 200]);
  });

  it("closes batches before 4 MiB and lets an oversized change travel alone", () => {
    // 2001+ characters are measured in UTF-8; "é" is 2 bytes
    const big = (n: number) => change(n, "é".repeat(700_000)); // ~1.4 MB each
    const batches = batchChanges([big(1), big(2), big(3), change(4), big(5)]);
    expect(batches.map((b) => b.map((c) => c.id))).toEqual([
      ["t1", "t2"],
      ["t3", "t4", "t5"],
    ]);

    const huge = change(9, "x".repeat(5_000_000));
    expect(batchChanges([change(1), huge, change(2)]).map((b) => b.length)).toEqual([1, 1, 1]);
  });

  it("estimates short changes at 3 bytes a character", () => {
    const short = Array.from({ length: 500 }, (_, i) => change(i, "y".repeat(1900)));
    // ~1980 characters of JSON each, counted as ~5.9 kB: the 500 cap closes first
    expect(batchChanges(short)).toHaveLength(1);
    const longer = Array.from({ length: 800 }, (_, i) => change(i, "y".repeat(1900)));
    expect(batchChanges(longer).map((b) => b.length)).toEqual([500, 300]);
  });
});

describe("requestTimeLimitMs", () => {
  // 10 s per million bytes of the body and of the largest answer, over 30 s
  const limit = (bodyBytes: number) =>
    30000 + Math.ceil(((bodyBytes + ANSWER_MAX_BYTES) / 1_000_000) * 10000);
  it.each([
    ["", limit(0)],
    ["x".repeat(100_000), limit(300_000)],
    ["x".repeat(100_001), limit(100_001)],
    ["é".repeat(1_000_000), limit(2_000_000)],
  ])("for a body of %#", (body, expected) => {
    expect(requestTimeLimitMs(body)).toBe(expected);
  });
});
