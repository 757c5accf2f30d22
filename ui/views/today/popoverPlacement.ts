// Where the add popover goes: under the drawn block (over it when there is no
// room below), or centred near the top of the main area.
import { clamp } from "./geometry";

export interface Rect {
  top: number;
  left: number;
  bottom: number;
  width: number;
}

export interface Size {
  width: number;
  height: number;
}

const MARGIN = 8;
const GAP = 6;
/** From the preview's left edge, so the block stays visible beside it. */
const INDENT = 12;
/** Below the main area's top when there is no drawn block. */
const TOP_OFFSET = 96;

export function placePopover(
  preview: Rect | null,
  main: Rect,
  popover: Size,
  window: Size,
): { top: number; left: number } {
  const fitLeft = (left: number) => clamp(left, MARGIN, window.width - MARGIN - popover.width);
  if (preview === null) {
    return {
      left: fitLeft(main.left + (main.width - popover.width) / 2),
      top: main.top + TOP_OFFSET,
    };
  }
  const left = fitLeft(preview.left + INDENT);
  const below = preview.bottom + GAP;
  if (below + popover.height <= window.height - MARGIN) return { left, top: below };
  const above = preview.top - GAP - popover.height;
  if (above >= MARGIN) return { left, top: above };
  return { left, top: clamp(below, MARGIN, window.height - MARGIN - popover.height) };
}
