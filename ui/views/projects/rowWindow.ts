// Long tree lists (projects, pages) draw only the rows near the visible part
// of their scrolling container; padding above and below stands in for the
// rest. Their rows are one line each, so the first row's height serves for
// all of them.
import { useEffect, useState, type CSSProperties, type RefObject } from "react";

/** Lists shorter than this are drawn whole. */
export const WINDOW_FROM = 200;
/** Rows drawn beyond each edge of the visible part, in pixels. */
const OVERSCAN_PX = 600;
/** Rows drawn before anything is measured: a window's height of the smallest rows. */
const firstRows = () => Math.ceil(window.innerHeight / 28);
/** The containers the lists scroll in: the sidebar and a project's Notes tree. */
const SCROLLER = ".sidebar-scroll, .notes-tree";

export interface RowWindow {
  start: number;
  end: number;
  style: CSSProperties | undefined;
}

/** Rows [start, end) of `count` whose span meets the visible part widened by the overscan. */
export function spanOf(
  count: number,
  rowHeight: number,
  viewTop: number,
  viewHeight: number,
): { start: number; end: number } {
  const clamp = (row: number) => Math.max(0, Math.min(count, row));
  return {
    start: clamp(Math.floor((viewTop - OVERSCAN_PX) / rowHeight)),
    end: clamp(Math.ceil((viewTop + viewHeight + OVERSCAN_PX) / rowHeight)),
  };
}

/** The rows of `ref`'s list of `count` rows to draw, and the padding that stands in for the rest. */
export function useRowWindow(ref: RefObject<HTMLUListElement | null>, count: number): RowWindow {
  const windowed = count >= WINDOW_FROM;
  const [span, setSpan] = useState(() => ({ start: 0, end: firstRows(), rowHeight: 0 }));

  useEffect(() => {
    const list = ref.current;
    const scroller = windowed ? list?.parentElement?.closest<HTMLElement>(SCROLLER) : null;
    if (!list || !scroller) return;
    // Kept for the times no row is drawn (the list lies out of view).
    let rowHeight = 32;
    const measure = () => {
      rowHeight = list.querySelector("li")?.offsetHeight || rowHeight;
      const listTop =
        list.getBoundingClientRect().top -
        scroller.getBoundingClientRect().top +
        scroller.scrollTop;
      const next = spanOf(count, rowHeight, scroller.scrollTop - listTop, scroller.clientHeight);
      setSpan((was) =>
        was.start === next.start && was.end === next.end && was.rowHeight === rowHeight
          ? was
          : { ...next, rowHeight },
      );
    };
    // The observer's first report comes once layout is done: measuring then costs nothing.
    // The scroller's children are watched too: a list above that grows moves this one.
    scroller.addEventListener("scroll", measure, { passive: true });
    const resizes = new ResizeObserver(measure);
    resizes.observe(scroller);
    for (const child of scroller.children) resizes.observe(child);
    return () => {
      scroller.removeEventListener("scroll", measure);
      resizes.disconnect();
    };
  }, [ref, count, windowed]);

  if (!windowed) return { start: 0, end: count, style: undefined };
  const start = Math.min(span.start, count);
  const end = Math.min(span.end, count);
  const height = span.rowHeight;
  return {
    start,
    end,
    style: height
      ? { paddingTop: start * height, paddingBottom: (count - end) * height }
      : undefined,
  };
}
