// Long lists draw only the rows near the visible part of the main area. Their
// rows have fixed heights (the stylesheet's "windowed" rows): a base height
// and one more line each for a description preview and a meta line, so
// offsets are plain sums.

/** Lists shorter than this are drawn whole. */
export const WINDOW_FROM = 300;
export const ROW_HEIGHT = 40;
/** What a description preview or a meta line adds to a row. */
export const ROW_LINE_HEIGHT = 19;
export const ROW_WITH_META_HEIGHT = ROW_HEIGHT + ROW_LINE_HEIGHT;
/** Rows drawn beyond each edge of the visible part, in pixels. */
const OVERSCAN = 800;

/** offsets[i] is the top of row i, whose extra lines are lines[i]; the last entry is the list's height. */
export function rowOffsets(lines: readonly number[]): number[] {
  const offsets = new Array<number>(lines.length + 1);
  offsets[0] = 0;
  for (let i = 0; i < lines.length; i++) {
    offsets[i + 1] = offsets[i] + ROW_HEIGHT + lines[i] * ROW_LINE_HEIGHT;
  }
  return offsets;
}

/** The first row whose bottom lies below y. */
function rowAt(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (offsets[mid + 1] <= y) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** Rows [start, end) to draw for a visible span given relative to the list's top. */
export function visibleRows(
  offsets: readonly number[],
  viewTop: number,
  viewBottom: number,
): { start: number; end: number } {
  const count = offsets.length - 1;
  if (count === 0) return { start: 0, end: 0 };
  const start = Math.min(rowAt(offsets, Math.max(0, viewTop - OVERSCAN)), count);
  const end = Math.min(rowAt(offsets, Math.max(0, viewBottom + OVERSCAN)) + 1, count);
  return { start, end };
}
