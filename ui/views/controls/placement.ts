// Where floating panels go: beside their button, inside the window.

export interface Box {
  top: number;
  left: number;
  right: number;
  bottom: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export interface Placement {
  top: number;
  left: number;
  /** Set when the panel must scroll to fit. */
  maxHeight?: number;
}

export function samePlacement(a: Placement, b: Placement): boolean {
  return a.top === b.top && a.left === b.left && a.maxHeight === b.maxHeight;
}

const MARGIN = 8;
const GAP = 6;

function limit(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(value, high));
}

function spaces(button: Box, view: Viewport) {
  return {
    below: view.height - MARGIN - (button.bottom + GAP),
    above: button.top - GAP - MARGIN,
  };
}

function fitLeft(left: number, width: number, view: Viewport): number {
  return limit(left, MARGIN, view.width - MARGIN - width);
}

/** Below, else above; null when neither side has room. */
function belowOrAbove(button: Box, height: number, left: number, view: Viewport): Placement | null {
  const { below, above } = spaces(button, view);
  if (height <= below) return { top: button.bottom + GAP, left };
  if (height <= above) return { top: button.top - GAP - height, left };
  return null;
}

/** Right of the button, else left of it; null when the window is too short or too narrow. */
function beside(
  button: Box,
  { width, height }: { width: number; height: number },
  view: Viewport,
): Placement | null {
  if (height > view.height - 2 * MARGIN) return null;
  const top = limit(button.top, MARGIN, view.height - MARGIN - height);
  if (button.right + GAP + width <= view.width - MARGIN) return { top, left: button.right + GAP };
  if (button.left - GAP - width >= MARGIN) return { top, left: button.left - GAP - width };
  return null;
}

/** Scrolling on the roomier side. */
function scrolling(button: Box, left: number, view: Viewport): Placement {
  const { below, above } = spaces(button, view);
  if (below >= above) return { top: button.bottom + GAP, left, maxHeight: below };
  return { top: MARGIN, left, maxHeight: above };
}

/** Below, else above, else beside, else scrolling on the roomier side; right-aligned. */
export function placeDatePicker(
  button: Box,
  size: { width: number; height: number },
  view: Viewport,
): Placement {
  const left = fitLeft(button.right - size.width, size.width, view);
  return (
    belowOrAbove(button, size.height, left, view) ??
    beside(button, size, view) ??
    scrolling(button, left, view)
  );
}

/** Below, else above, else scrolling on the roomier side; left-aligned. */
export function placeChipMenu(
  button: Box,
  size: { width: number; height: number },
  view: Viewport,
): Placement {
  const left = fitLeft(button.left, size.width, view);
  return belowOrAbove(button, size.height, left, view) ?? scrolling(button, left, view);
}

export interface MenuAnchor {
  x: number;
  y: number;
  /** The right edge of the button that opened the menu. */
  right?: number;
}

const MENU_MARGIN = 4;

/** A row actions menu: at the anchor, pulled back inside the window by 4 px. */
export function placeRowMenu(
  anchor: MenuAnchor,
  size: { width: number; height: number },
  view: Viewport,
): Placement {
  const wanted = anchor.right !== undefined ? anchor.right - size.width : anchor.x;
  const left = Math.max(MENU_MARGIN, Math.min(wanted, view.width - size.width - MENU_MARGIN));
  const top =
    anchor.y + size.height > view.height - MENU_MARGIN
      ? Math.max(MENU_MARGIN, view.height - size.height - MENU_MARGIN)
      : anchor.y;
  return { top, left };
}

/** The height of all of a pop-up's content with its borders, even while it scrolls. */
export function fullHeight(element: HTMLElement): number {
  return element.scrollHeight + element.offsetHeight - element.clientHeight;
}
