import { describe, expect, it } from "vitest";
import { spanOf } from "./rowWindow";

describe("spanOf", () => {
  it.each([
    // count, row height, view top, view height → start, end
    [1000, 30, 0, 600, 0, 40],
    [1000, 30, 3000, 600, 80, 140],
    [1000, 30, 29_800, 600, 973, 1000],
    [1000, 30, -2000, 600, 0, 0],
    [1000, 30, 40_000, 600, 1000, 1000],
  ])(
    "%i rows of %i px seen from %i over %i px: %i to %i",
    (count, height, top, view, start, end) => {
      expect(spanOf(count, height, top, view)).toEqual({ start, end });
    },
  );
});
