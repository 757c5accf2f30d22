// Upcoming: a section per day from today to at least four weeks ahead, with a
// toolbar and a week strip to jump to a day, and an add field on each day.
import "./upcoming.css";
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import type { DateKey } from "../../dates/types";
import { tasksDueByDay } from "../../domain/tasks";
import { ChevronIcon, ChevronLeftIcon, ChevronRightIcon } from "../controls/icons";
import { ChipMenu } from "../pickers/ChipMenu";
import { KeyHint } from "../tasks/KeyHint";
import { rowTagLookup } from "../tasks/rowTags";
import type { RowHandlers } from "../tasks/rowHandlers";
import { LIST_KEY_ACTIONS } from "../tasks/listKeys";
import { useKeyActions } from "../keys/keyActions";
import { ViewHeader } from "../tasks/ViewHeader";
import { DaySection } from "./DaySection";
import { dayNumberText, monthYearOf, monthYearText, weekdayName, weekdayShort } from "./dayLabels";
import {
  canGoPreviousWeek,
  dayAddDue,
  dayRange,
  daySections,
  effectiveAnchor,
  monthChoices,
  nextWeek,
  previousWeek,
  stripDays,
} from "./upcomingDays";
import { useNearDays } from "./useNearDays";

export interface UpcomingViewProps {
  selection: number;
  handlers: RowHandlers;
  addRef: RefObject<(() => void) | null>;
}

function scrollBehavior(): ScrollBehavior {
  return window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ? "auto" : "smooth";
}

export function UpcomingView({ selection, handlers, addRef }: UpcomingViewProps) {
  const state = useTodoState((fields) => fields.state);
  const today = useTodoState((fields) => fields.today);
  const { quickAdd } = useTodoActions();
  const [anchor, setAnchor] = useState<DateKey | null>(null);
  const [adding, setAdding] = useState<{ date: DateKey; key: number } | null>(null);
  // A new object per jump, so a jump to the day already shown scrolls to it again.
  const [jump, setJump] = useState<{ day: DateKey; toTop: boolean } | null>(null);
  const listRef = useRef<HTMLDivElement>(null);

  const current = effectiveAnchor(anchor, today);
  // Listed by day once per state: a jump only picks other days.
  const byDay = useMemo(() => tasksDueByDay(state, today), [state, today]);
  const days = useMemo(() => dayRange(current, today), [current, today]);
  const sections = useMemo(() => daySections(days, byDay), [days, byDay]);
  const visible = useMemo(() => sections.flatMap((section) => section.tasks), [sections]);
  /** Where each day's rows start in the visible list: rows are numbered on across days. */
  const firstIndexes = useMemo(() => {
    const starts: number[] = [];
    let count = 0;
    for (const section of sections) {
      starts.push(count);
      count += section.tasks.length;
    }
    return starts;
  }, [sections]);
  const shown = visible.length === 0 ? -1 : Math.min(selection, visible.length - 1);
  const tagOf = useMemo(() => rowTagLookup(state, null), [state]);
  const near = useNearDays(listRef, sections);

  const jumpTo = useCallback(
    (date: DateKey) => {
      const day = date > today ? date : today;
      setAnchor(day);
      setJump({ day, toTop: day === today });
    },
    [today],
  );

  // After the jump is drawn, bring its day into view once.
  useLayoutEffect(() => {
    if (jump === null) return;
    if (jump.toTop) {
      listRef.current?.closest(".main")?.scrollTo({ top: 0, behavior: scrollBehavior() });
      return;
    }
    listRef.current
      ?.querySelector(`[data-day="${jump.day}"]`)
      ?.scrollIntoView({ block: "start", behavior: scrollBehavior() });
  }, [jump]);

  useKeyActions(LIST_KEY_ACTIONS, {
    visible,
    selection,
    select: handlers.onSelect,
    open: handlers.onOpen,
    complete: handlers.onComplete,
  });
  // What "q" and the sidebar's "Add task" do here.
  useLayoutEffect(() => {
    addRef.current = () => setAdding((was) => ({ date: current, key: (was?.key ?? 0) + 1 }));
    return () => {
      addRef.current = null;
    };
  });

  const onStartAdding = useCallback(
    (date: DateKey) => setAdding((was) => ({ date, key: (was?.key ?? 0) + 1 })),
    [],
  );
  const onStopAdding = useCallback(() => setAdding(null), []);
  const onAdd = useCallback(
    (date: DateKey, text: string) => quickAdd(text, null, null, dayAddDue(text, date, new Date())),
    [quickAdd],
  );

  const months = monthChoices(today);
  const currentMonth = current.slice(0, 7);

  return (
    <div className="upcoming-view">
      <ViewHeader title="Upcoming" count={visible.length} />
      <div className="up-toolbar">
        <ChipMenu
          label={monthYearOf(current)}
          ariaLabel="Jump to month"
          trailingIcon={<ChevronIcon size={14} />}
          className="up-month"
          items={months.map((month) => ({
            key: month.key,
            label: monthYearText(month.year, month.month),
            checked: month.key === currentMonth,
            onSelect: () => jumpTo(month.date),
          }))}
        />
        <span className="spacer" />
        <div className="up-week-buttons" role="group" aria-label="Week">
          <button
            type="button"
            className="icon-button"
            aria-label="Previous week"
            title="Previous week"
            disabled={!canGoPreviousWeek(current, today)}
            onClick={() => jumpTo(previousWeek(current, today))}
          >
            <ChevronLeftIcon size={16} />
          </button>
          <button type="button" className="btn secondary small" onClick={() => jumpTo(today)}>
            Today
          </button>
          <button
            type="button"
            className="icon-button"
            aria-label="Next week"
            title="Next week"
            onClick={() => jumpTo(nextWeek(current))}
          >
            <ChevronRightIcon size={16} />
          </button>
        </div>
      </div>
      <div className="up-strip" role="group" aria-label="Week days">
        {stripDays(current).map((date) => {
          const classes = [
            "up-strip-day",
            date < today ? "past" : "",
            date === today ? "today" : "",
            date === current ? "anchor" : "",
          ]
            .filter(Boolean)
            .join(" ");
          return (
            <button
              key={date}
              type="button"
              className={classes}
              aria-pressed={date === current}
              aria-current={date === today ? "date" : undefined}
              aria-label={`${weekdayName(date)} ${dayNumberText(date)}, ${monthYearOf(date)}`}
              onClick={() => jumpTo(date)}
            >
              <span className="up-strip-weekday">{weekdayShort(date)}</span>
              <span className="up-strip-number">{dayNumberText(date)}</span>
            </button>
          );
        })}
      </div>
      <div ref={listRef} className="up-days">
        {sections.map((section, at) => {
          const first = firstIndexes[at];
          const inDay = shown >= first && shown < first + section.tasks.length;
          return (
            <DaySection
              key={section.date}
              date={section.date}
              tasks={section.tasks}
              today={today}
              firstIndex={first}
              selection={inDay ? shown : -1}
              drawnRows={Math.max(near.get(section.date) ?? 0, inDay ? shown - first + 1 : 0)}
              adding={adding?.date === section.date}
              addKey={adding?.date === section.date ? adding.key : 0}
              tagOf={tagOf}
              handlers={handlers}
              onStartAdding={onStartAdding}
              onStopAdding={onStopAdding}
              onAdd={onAdd}
            />
          );
        })}
      </div>
      <KeyHint />
    </div>
  );
}
