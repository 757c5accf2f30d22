// How many rows of each day near the visible part of the main area are drawn:
// the first frame draws only what is in view, the rest follows right after it.
import { useLayoutEffect, useState, type RefObject } from "react";
import type { DateKey } from "../../dates/types";
import { followScroll } from "../controls/followScroll";
import { ROW_HEIGHT } from "../tasks/listWindow";
import type { DaySection } from "./upcomingDays";

/** Rows within this distance of the visible part are drawn once the first frame is up. */
const OVERSCAN_PX = 1200;
/** Rows are drawn in steps of this many, so scrolling re-renders a day seldom. */
const ROW_STEP = 10;

/** Days and their rows drawn from the top; a day not listed draws none. */
export type NearDays = ReadonlyMap<DateKey, number>;

const stepped = (rows: number) => Math.max(ROW_STEP, Math.ceil(rows / ROW_STEP) * ROW_STEP);

/** Every day of `b` drawn at least as far in `a`. */
function covers(a: NearDays, b: NearDays): boolean {
  for (const [date, rows] of b) if ((a.get(date) ?? 0) < rows) return false;
  return true;
}

const same = (a: NearDays, b: NearDays) => a.size === b.size && covers(a, b);

/** Before anything is laid out: the days from the top that could fill the window. */
function firstGuess(sections: readonly DaySection[], height: number): NearDays {
  const guess = new Map<DateKey, number>();
  let top = 0;
  for (const { date, tasks } of sections) {
    if (top > height) break;
    guess.set(date, stepped((height - top) / ROW_HEIGHT));
    top += ROW_HEIGHT * (tasks.length + 2);
  }
  return guess;
}

export function useNearDays(
  listRef: RefObject<HTMLElement | null>,
  sections: readonly DaySection[],
): NearDays {
  const [near, setNear] = useState<NearDays>(() => firstGuess(sections, window.innerHeight));

  useLayoutEffect(() => {
    const list = listRef.current;
    const scroller = list?.closest<HTMLElement>(".main");
    if (!list || !scroller) return undefined;
    let overscan = 0;
    const update = () => {
      const view = scroller.getBoundingClientRect();
      const top = view.top - overscan;
      const bottom = view.bottom + overscan;
      const next = new Map<DateKey, number>();
      for (const day of list.querySelectorAll<HTMLElement>("[data-day]")) {
        const box = day.getBoundingClientRect();
        const date = day.dataset.day;
        if (!date || box.bottom < top || box.top > bottom) continue;
        const rowsTop = day.firstElementChild?.getBoundingClientRect().bottom ?? box.top;
        next.set(date, stepped((bottom - rowsTop) / ROW_HEIGHT));
      }
      // Until the first frame is up, what is drawn already is kept rather than redrawn.
      setNear((was) => (same(was, next) || (overscan === 0 && covers(was, next)) ? was : next));
    };
    const stop = followScroll(scroller, update);
    // Just after the first frame is painted: a timer queued from that frame's callback.
    let timer = 0;
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => {
        overscan = OVERSCAN_PX;
        update();
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      stop();
    };
  }, [listRef, sections]);

  return near;
}
