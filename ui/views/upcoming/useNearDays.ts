// Which days lie near the visible part of the main area: only their rows are
// drawn, so a long Upcoming renders in time. Measured before painting.
import { useLayoutEffect, useState, type RefObject } from "react";
import type { DateKey } from "../../dates/types";
import { followScroll } from "../controls/followScroll";
import type { DaySection } from "./upcomingDays";

/** Days within this distance of the visible part are drawn. */
const OVERSCAN_PX = 1200;

function sameSet(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  return a.size === b.size && [...a].every((item) => b.has(item));
}

export function useNearDays(
  listRef: RefObject<HTMLElement | null>,
  sections: readonly DaySection[],
): ReadonlySet<DateKey> {
  const [near, setNear] = useState<ReadonlySet<DateKey>>(() => new Set());

  useLayoutEffect(() => {
    const list = listRef.current;
    const scroller = list?.closest<HTMLElement>(".main");
    if (!list || !scroller) return undefined;
    const update = () => {
      const view = scroller.getBoundingClientRect();
      const next = new Set<DateKey>();
      for (const day of list.querySelectorAll<HTMLElement>("[data-day]")) {
        const box = day.getBoundingClientRect();
        const date = day.dataset.day;
        if (date && box.bottom >= view.top - OVERSCAN_PX && box.top <= view.bottom + OVERSCAN_PX) {
          next.add(date);
        }
      }
      setNear((was) => (sameSet(was, next) ? was : next));
    };
    return followScroll(scroller, update);
  }, [listRef, sections]);

  return near;
}
