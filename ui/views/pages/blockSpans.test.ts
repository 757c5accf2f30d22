import { describe, expect, it } from "vitest";
import { drawnSpans, isDrawn, spanStyle } from "./blockSpans";

/** Offsets of blocks of the given heights. */
const offsetsOf = (heights: number[]) =>
  heights.reduce((offsets, height) => [...offsets, offsets[offsets.length - 1] + height], [0]);
const even = (count: number, height = 10) => offsetsOf(Array(count).fill(height));

describe("the blocks drawn on a long page", () => {
  it.each([
    { case: "the top of the page", top: 0, bottom: 45, pinned: [], spans: [{ from: 0, to: 4 }] },
    {
      case: "a view between blocks",
      top: 105,
      bottom: 135,
      pinned: [],
      spans: [{ from: 10, to: 13 }],
    },
    {
      case: "the first, the caret's and the last block besides",
      top: 300,
      bottom: 340,
      pinned: [0, 70, 99],
      spans: [
        { from: 0, to: 0 },
        { from: 30, to: 34 },
        { from: 70, to: 70 },
        { from: 99, to: 99 },
      ],
    },
    {
      case: "pinned blocks next to the view join it",
      top: 300,
      bottom: 340,
      pinned: [29, 35],
      spans: [{ from: 29, to: 35 }],
    },
    {
      case: "a view past the end",
      top: 5000,
      bottom: 6000,
      pinned: [0],
      spans: [
        { from: 0, to: 0 },
        { from: 99, to: 99 },
      ],
    },
    {
      case: "a view above the start",
      top: -500,
      bottom: -100,
      pinned: [],
      spans: [{ from: 0, to: 0 }],
    },
    {
      case: "pins outside the page are ignored",
      top: 0,
      bottom: 5,
      pinned: [-1, 100],
      spans: [{ from: 0, to: 0 }],
    },
  ])("draws $case", ({ top, bottom, pinned, spans }) => {
    expect(drawnSpans(even(100), top, bottom, pinned)).toEqual(spans);
  });

  it("finds the view over blocks of different heights", () => {
    const offsets = offsetsOf([100, 5, 5, 300, 5]);
    expect(drawnSpans(offsets, 50, 60, [])).toEqual([{ from: 0, to: 0 }]);
    expect(drawnSpans(offsets, 104, 111, [])).toEqual([{ from: 1, to: 3 }]);
    expect(drawnSpans(offsets, 200, 250, [])).toEqual([{ from: 3, to: 3 }]);
  });

  it("draws nothing of an empty page", () => {
    expect(drawnSpans([0], 0, 100, [0])).toEqual([]);
  });

  it("tells drawn blocks from hidden ones", () => {
    const spans = [
      { from: 0, to: 0 },
      { from: 5, to: 8 },
    ];
    expect([0, 1, 4, 5, 8, 9].map((index) => isDrawn(spans, index))).toEqual([
      true,
      false,
      false,
      true,
      true,
      false,
    ]);
  });
});

describe("the style of a long page", () => {
  const list = ".editor > .bn-block-group";

  it("hides each run between drawn spans and keeps its height as the next span's margin", () => {
    const offsets = offsetsOf([10, 20, 30, 40, 50, 60, 70, 80]);
    const style = spanStyle(
      list,
      [
        { from: 0, to: 0 },
        { from: 3, to: 4 },
        { from: 7, to: 7 },
      ],
      offsets,
    );
    expect(style).toBe(
      [
        `${list} > .bn-block-outer { transition: none; }`,
        `${list} > .bn-block-outer:nth-child(n+2):nth-child(-n+3),`,
        `${list} > .bn-block-outer:nth-child(n+6):nth-child(-n+7) { display: none; }`,
        `${list} > .bn-block-outer:nth-child(4) { margin-top: 50px; }`,
        `${list} > .bn-block-outer:nth-child(8) { margin-top: 130px; }`,
      ].join("\n"),
    );
  });

  it("keeps a hidden end as padding below the list", () => {
    const style = spanStyle(list, [{ from: 0, to: 1 }], even(5));
    expect(style).toContain(
      `${list} > .bn-block-outer:nth-child(n+3):nth-child(-n+5) { display: none; }`,
    );
    expect(style).toContain(`${list} { padding-bottom: 30px; }`);
  });

  it("is empty when every block is drawn", () => {
    expect(spanStyle(list, [{ from: 0, to: 4 }], even(5))).toBe("");
  });
});
