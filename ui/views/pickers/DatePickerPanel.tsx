// The floating panel of the date picker: quick dates, a month grid that the
// keyboard can roam, start and end time, repeat, and the due label.
import "./datePicker.css";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import {
  addDays,
  addMonthsClamped,
  dueLabel,
  isValidTime,
  longDateLabel,
  monthGrid,
  monthTitle,
  quickDates,
  repeatChoiceOf,
  repeatChoices,
  setDueDate,
  setDueEndTime,
  setDueRecurrence,
  setDueTime,
  weekStart,
} from "../../dates";
import type { DateKey, DueValue, QuickDateId } from "../../dates/types";
import { elementsOf } from "../controls/focusables";
import { ChevronIcon, ChevronLeftIcon, ChevronRightIcon, RepeatIcon } from "../controls/icons";
import { fullHeight, placeDatePicker, samePlacement, type Placement } from "../controls/placement";
import { ChipMenu } from "./ChipMenu";

const WIDTH = 296;
// The grid's cells other than the focused day are out of the Tab order.
const TAB_STOPS = ':is(button, input):not([tabindex="-1"])';
const WEEKDAYS = [
  ["Mo", "Monday"],
  ["Tu", "Tuesday"],
  ["We", "Wednesday"],
  ["Th", "Thursday"],
  ["Fr", "Friday"],
  ["Sa", "Saturday"],
  ["Su", "Sunday"],
] as const;
const QUICK_LABELS: Record<QuickDateId, string> = {
  today: "Today",
  tomorrow: "Tomorrow",
  "next-week": "Next week",
};

interface Month {
  year: number;
  month: number;
}

function monthOf(date: DateKey): Month {
  return { year: Number(date.slice(0, 4)), month: Number(date.slice(5, 7)) - 1 };
}

function firstOfMonth({ year, month }: Month): DateKey {
  return `${year}-${String(month + 1).padStart(2, "0")}-01`;
}

/** The day a grid key moves to, or null for keys the grid does not move on. */
function dayAfterKey(key: string, day: DateKey): DateKey | null {
  switch (key) {
    case "ArrowLeft":
      return addDays(day, -1);
    case "ArrowRight":
      return addDays(day, 1);
    case "ArrowUp":
      return addDays(day, -7);
    case "ArrowDown":
      return addDays(day, 7);
    case "PageUp":
      return addMonthsClamped(day, -1);
    case "PageDown":
      return addMonthsClamped(day, 1);
    case "Home":
      return weekStart(day);
    case "End":
      return addDays(weekStart(day), 6);
    default:
      return null;
  }
}

export interface DatePickerPanelProps {
  value: DueValue | null;
  onChange: (due: DueValue | null) => void;
  today: DateKey;
  button: HTMLElement;
  onClose: (refocus: boolean) => void;
}

/** How a repeat choice reads in the chip and its menu. */
function repeatLabel(id: string): string {
  if (id === "none") return "Does not repeat";
  if (id === "custom") return "Custom (kept)";
  return repeatChoices().find((choice) => choice.id === id)?.label ?? id;
}

export function DatePickerPanel({ value, onChange, today, button, onClose }: DatePickerPanelProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const gridRef = useRef<HTMLDivElement>(null);
  const [focusedDay, setFocusedDay] = useState<DateKey>(value?.date ?? today);
  const [shown, setShown] = useState<Month>(() => monthOf(value?.date ?? today));
  const [pendingEnd, setPendingEnd] = useState<string | null>(null);
  const [placement, setPlacement] = useState<Placement | null>(null);
  /** What takes the focus after the next render: a day cell or a time control. */
  const focusNext = useRef<string | null>(null);
  const onCloseRef = useRef(onClose);
  useEffect(() => {
    onCloseRef.current = onClose;
  });

  useLayoutEffect(() => {
    const place = () => {
      const panel = panelRef.current;
      if (!panel) return;
      const next = placeDatePicker(
        button.getBoundingClientRect(),
        { width: WIDTH, height: fullHeight(panel) },
        { width: window.innerWidth, height: window.innerHeight },
      );
      setPlacement((was) => (was && samePlacement(was, next) ? was : next));
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    // Content that grows or shrinks (a time row added) places the panel again, so it
    // stays inside the window with every control in reach; so does a button that
    // widens with the label of the chosen day.
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(place);
    if (panelRef.current) resized?.observe(panelRef.current);
    resized?.observe(button);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
      resized?.disconnect();
    };
  }, [button]);

  // Once placed, the focused day takes the focus; later moves ask for it themselves.
  const placed = placement !== null;
  const focusedOnOpen = useRef(false);
  useEffect(() => {
    if (placed && !focusedOnOpen.current) {
      focusedOnOpen.current = true;
      focusNext.current = `[data-date="${focusedDay}"]`;
    }
    if (focusNext.current === null) return;
    panelRef.current?.querySelector<HTMLElement>(focusNext.current)?.focus();
    focusNext.current = null;
  });

  useEffect(() => {
    const outside = (target: EventTarget | null) =>
      !(target instanceof Node) ||
      (!panelRef.current?.contains(target) && !button.contains(target));
    const onPress = (event: MouseEvent) => {
      if (outside(event.target)) onCloseRef.current(false);
    };
    const onFocus = (event: FocusEvent) => {
      if (outside(event.target)) onCloseRef.current(false);
    };
    const onEscape = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      event.stopPropagation();
      onCloseRef.current(true);
    };
    document.addEventListener("mousedown", onPress, true);
    document.addEventListener("focusin", onFocus);
    document.addEventListener("keydown", onEscape);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      document.removeEventListener("focusin", onFocus);
      document.removeEventListener("keydown", onEscape);
    };
  }, [button]);

  const chooseDay = (day: DateKey) => {
    const inGrid = gridRef.current?.contains(document.activeElement) ?? false;
    onChange(setDueDate(value, day));
    setFocusedDay(day);
    setShown(monthOf(day));
    if (inGrid) focusNext.current = `[data-date="${day}"]`;
  };

  // Tab past the last control goes on after the button, Shift+Tab before the first back to
  // it: the panel sits after its button in the Tab order, not at the end of the page.
  const tabOut = (event: KeyboardEvent) => {
    const stops = elementsOf(panelRef.current, TAB_STOPS);
    const edge = event.shiftKey ? stops[0] : stops[stops.length - 1];
    if (document.activeElement !== edge) return;
    if (event.shiftKey) event.preventDefault();
    button.focus();
  };

  const moveMonth = (step: number) => {
    const next = new Date(Date.UTC(shown.year, shown.month + step, 1));
    setShown({ year: next.getUTCFullYear(), month: next.getUTCMonth() });
    setFocusedDay(addMonthsClamped(focusedDay, step));
  };

  const onGridKey = (event: KeyboardEvent) => {
    if (event.metaKey || event.ctrlKey || event.altKey) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      chooseDay(focusedDay);
      return;
    }
    const next = dayAfterKey(event.key, focusedDay);
    if (next === null) return;
    event.preventDefault();
    setFocusedDay(next);
    setShown(monthOf(next));
    focusNext.current = `[data-date="${next}"]`;
  };

  const grid = monthGrid(shown.year, shown.month);
  const cells = grid.flat();
  const tabDay = cells.some((cell) => cell.date === focusedDay) ? focusedDay : firstOfMonth(shown);
  const title = monthTitle(shown.year, shown.month);
  const time = value?.time ?? null;
  const repeatId = repeatChoiceOf(value?.recurrence ?? null);

  const onEndChange = (end: string) => {
    if (end === "") {
      setPendingEnd(null);
      onChange(setDueEndTime(value, null));
    } else if (isValidTime(end) && time !== null) {
      if (end <= time) {
        setPendingEnd(end);
      } else {
        setPendingEnd(null);
        onChange(setDueEndTime(value, end));
      }
    }
  };

  return createPortal(
    <div
      ref={panelRef}
      className="date-picker"
      role="dialog"
      aria-label="Choose due date"
      tabIndex={-1}
      style={{
        width: WIDTH,
        top: placement?.top ?? -10000,
        left: placement?.left ?? -10000,
        maxHeight: placement?.maxHeight,
        overflowY: placement?.maxHeight !== undefined ? "auto" : undefined,
        visibility: placement ? "visible" : "hidden",
      }}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") {
          event.preventDefault();
          onClose(true);
        } else if (event.key === "Tab") {
          tabOut(event);
        }
      }}
    >
      <div className="dp-quick" role="group" aria-label="Quick dates">
        {quickDates(today).map((choice) => (
          <button
            key={choice.id}
            type="button"
            className="dp-quick-button"
            aria-pressed={value?.date === choice.date}
            onClick={() => chooseDay(choice.date)}
          >
            {QUICK_LABELS[choice.id]}
          </button>
        ))}
        <button
          type="button"
          className="dp-quick-button"
          aria-pressed={value === null}
          onClick={() => onChange(null)}
        >
          No date
        </button>
      </div>

      <div className="dp-month-bar">
        <span className="dp-month-title" aria-live="polite">
          {title}
        </span>
        <button
          type="button"
          className="icon-button"
          aria-label="Previous month"
          title="Previous month"
          onClick={() => moveMonth(-1)}
        >
          <ChevronLeftIcon size={16} />
        </button>
        <button
          type="button"
          className="icon-button"
          aria-label="Next month"
          title="Next month"
          onClick={() => moveMonth(1)}
        >
          <ChevronRightIcon size={16} />
        </button>
      </div>

      <div ref={gridRef} className="dp-grid" role="grid" aria-label={title} onKeyDown={onGridKey}>
        <div className="dp-row dp-head" role="row">
          {WEEKDAYS.map(([short, full]) => (
            <span key={short} className="dp-weekday" role="columnheader" aria-label={full}>
              {short}
            </span>
          ))}
        </div>
        {grid.map((row) => (
          <div className="dp-row" role="row" key={row[0].date}>
            {row.map((cell) => {
              const classes = [
                "dp-day",
                cell.inMonth ? "" : "outside",
                cell.date === today ? "today" : "",
                cell.date === value?.date ? "selected" : "",
              ]
                .filter(Boolean)
                .join(" ");
              return (
                <button
                  key={cell.date}
                  type="button"
                  role="gridcell"
                  className={classes}
                  data-date={cell.date}
                  aria-label={longDateLabel(cell.date)}
                  aria-selected={cell.date === value?.date}
                  aria-current={cell.date === today ? "date" : undefined}
                  tabIndex={cell.date === tabDay ? 0 : -1}
                  onFocus={() => setFocusedDay(cell.date)}
                  onClick={() => chooseDay(cell.date)}
                >
                  {Number(cell.date.slice(8))}
                </button>
              );
            })}
          </div>
        ))}
      </div>

      <div className="dp-time-row">
        {time !== null ? (
          <>
            <label className="dp-field">
              <span className="dp-field-label">Time</span>
              <input
                type="time"
                className="dp-time"
                aria-label="Time"
                value={time}
                onChange={(event) => {
                  if (isValidTime(event.target.value)) {
                    onChange(setDueTime(value, event.target.value, today));
                  }
                }}
              />
            </label>
            <button
              type="button"
              className="btn link"
              onClick={() => {
                onChange(setDueTime(value, null, today));
                setPendingEnd(null);
                focusNext.current = ".dp-add-time";
              }}
            >
              Remove time
            </button>
          </>
        ) : (
          <button
            type="button"
            className="btn link dp-add-time"
            onClick={() => {
              onChange(setDueTime(value, "09:00", today));
              focusNext.current = ".dp-time";
            }}
          >
            Add time
          </button>
        )}
      </div>

      {time !== null && (
        <div className="dp-time-row">
          <label className="dp-field">
            <span className="dp-field-label">End time</span>
            <input
              type="time"
              className="dp-time"
              value={pendingEnd ?? value?.endTime ?? ""}
              data-empty={(pendingEnd ?? value?.endTime ?? "") === "" || undefined}
              onChange={(event) => onEndChange(event.target.value)}
              onBlur={() => setPendingEnd(null)}
            />
          </label>
        </div>
      )}
      {pendingEnd !== null && (
        <p className="dp-alert" role="alert">
          End time must be after the start time
        </p>
      )}

      <ChipMenu
        label={repeatLabel(repeatId)}
        ariaLabel="Repeat"
        className="dp-repeat"
        icon={<RepeatIcon size={14} />}
        trailingIcon={<ChevronIcon size={14} />}
        within=".date-picker"
        items={[
          ...repeatChoices().map((choice) => ({
            key: choice.id,
            label: repeatLabel(choice.id),
            checked: choice.id === repeatId,
            onSelect: () => onChange(setDueRecurrence(value, choice.recurrence, today)),
          })),
          // A rule none of the choices matches is kept as it is.
          ...(repeatId === "custom"
            ? [{ key: "custom", label: "Custom (kept)", checked: true, onSelect: () => {} }]
            : []),
        ]}
      />

      <div className="dp-footer">
        <span className="dp-due-label" aria-live="polite">
          {dueLabel(value, today)}
        </span>
        <span className="spacer" />
        <button
          type="button"
          className="btn secondary small"
          onClick={() => {
            onChange(null);
            onClose(true);
          }}
        >
          Clear
        </button>
        <button type="button" className="btn primary small" onClick={() => onClose(true)}>
          Done
        </button>
      </div>
    </div>,
    document.body,
  );
}
