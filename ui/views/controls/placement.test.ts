import { describe, expect, it } from "vitest";
import { placeChipMenu, placeDatePicker, placeRowMenu, type Box } from "./placement";

const view = { width: 1000, height: 700 };
const box = (left: number, top: number, width = 80, height = 28): Box => ({
  left,
  top,
  right: left + width,
  bottom: top + height,
});
const panel = { width: 296, height: 420 };

describe("date picker placement", () => {
  it("opens below, aligned to the button's right edge, when it fits", () => {
    expect(placeDatePicker(box(500, 100), panel, view)).toEqual({ top: 134, left: 284 });
  });

  it("opens above a button near the bottom of the window", () => {
    expect(placeDatePicker(box(500, 640), panel, view)).toEqual({ top: 214, left: 284 });
  });

  it("keeps the left edge inside the window", () => {
    expect(placeDatePicker(box(10, 100), panel, view).left).toBe(8);
  });

  it("opens to the right in the middle of a short window, else to the left", () => {
    const short = { width: 1000, height: 500 };
    expect(placeDatePicker(box(100, 230), panel, short)).toEqual({ top: 72, left: 186 });
    expect(placeDatePicker(box(800, 230), panel, short)).toEqual({ top: 72, left: 498 });
  });

  it("scrolls on the roomier side in a window too short for it", () => {
    const tiny = { width: 1000, height: 300 };
    expect(placeDatePicker(box(500, 40), panel, tiny)).toEqual({
      top: 74,
      left: 284,
      maxHeight: 218,
    });
    expect(placeDatePicker(box(500, 220), panel, tiny)).toEqual({
      top: 8,
      left: 284,
      maxHeight: 206,
    });
  });
});

describe("chip menu placement", () => {
  const menu = { width: 220, height: 200 };
  it.each([
    ["below", box(300, 100), { top: 134, left: 300 }],
    ["above", box(300, 600), { top: 394, left: 300 }],
    ["inside on the right", box(900, 100), { top: 134, left: 772 }],
  ])("%s", (_, button, expected) => {
    expect(placeChipMenu(button, menu, view)).toEqual(expected);
  });

  it("scrolls when neither side has room", () => {
    expect(
      placeChipMenu(box(300, 150), { width: 220, height: 600 }, { width: 1000, height: 400 }),
    ).toEqual({
      top: 184,
      left: 300,
      maxHeight: 208,
    });
  });
});

describe("row menu placement", () => {
  const menu = { width: 200, height: 160 };
  it("aligns its right edge with the button's right edge", () => {
    expect(placeRowMenu({ x: 180, y: 120, right: 210 }, menu, view)).toEqual({
      top: 120,
      left: 10,
    });
  });

  it("puts its top left corner at the pointer", () => {
    expect(placeRowMenu({ x: 300, y: 200 }, menu, view)).toEqual({ top: 200, left: 300 });
  });

  it("moves up and left to stay 4 px inside near the bottom right corner", () => {
    expect(placeRowMenu({ x: 990, y: 690 }, menu, view)).toEqual({ top: 536, left: 796 });
  });
});
