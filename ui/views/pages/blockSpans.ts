// Which top-level blocks of a long page are drawn, and the style that hides
// the others while keeping their height. Positions are in pixels from the top
// of the page's block list; `offsets[i]` is where block `i` starts and
// `offsets[count]` where the list ends.

/** Drawn blocks `from` to `to`, both included. */
export interface Span {
  from: number;
  to: number;
}

/** The first block whose extent reaches below `y`. */
function blockAt(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 2;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1] > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

/**
 * The blocks between `top` and `bottom`, and each of the `pinned` ones, as
 * ordered spans that neither overlap nor touch.
 */
export function drawnSpans(
  offsets: readonly number[],
  top: number,
  bottom: number,
  pinned: readonly number[],
): Span[] {
  const count = offsets.length - 1;
  if (count <= 0) return [];
  const wanted = [
    { from: blockAt(offsets, top), to: Math.max(blockAt(offsets, top), blockAt(offsets, bottom)) },
    ...pinned.filter((index) => index >= 0 && index < count).map((at) => ({ from: at, to: at })),
  ].sort((a, b) => a.from - b.from);
  const spans: Span[] = [];
  for (const span of wanted) {
    const last = spans[spans.length - 1];
    if (last && span.from <= last.to + 1) last.to = Math.max(last.to, span.to);
    else spans.push({ ...span });
  }
  return spans;
}

/** Whether block `index` is drawn. */
export function isDrawn(spans: readonly Span[], index: number): boolean {
  return spans.some((span) => span.from <= index && index <= span.to);
}

/**
 * Style rules under `list` (a selector for the block list) that hide every
 * block outside `spans` and give the first block after each hidden run a top
 * margin of that run's height.
 */
export function spanStyle(
  list: string,
  spans: readonly Span[],
  offsets: readonly number[],
): string {
  const count = offsets.length - 1;
  const block = `${list} > .bn-block-outer`;
  const hidden: string[] = [];
  const margins: string[] = [];
  let next = 0;
  for (const span of [...spans, { from: count, to: count }]) {
    if (span.from > next) {
      hidden.push(`${block}:nth-child(n+${next + 1}):nth-child(-n+${span.from})`);
      const gap = offsets[span.from] - offsets[next];
      if (span.from < count)
        margins.push(`${block}:nth-child(${span.from + 1}) { margin-top: ${gap}px; }`);
      else margins.push(`${list} { padding-bottom: ${gap}px; }`);
    }
    next = span.to + 1;
  }
  if (hidden.length === 0) return "";
  // The editor eases the margins of blocks: a kept height must neither ease in nor out.
  return [
    `${block} { transition: none; }`,
    `${hidden.join(",\n")} { display: none; }`,
    ...margins,
  ].join("\n");
}
