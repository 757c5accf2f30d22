// One day of Upcoming: its heading, its task rows and its add field. Rows not
// drawn (far from the visible part of the main area) hold a space of their height.
import { memo, useMemo } from "react";
import { addDays } from "../../dates";
import type { DateKey } from "../../dates/types";
import type { Task } from "../../domain/entities";
import { PlusIcon } from "../controls/icons";
import { InlineAddField } from "../tasks/InlineAddField";
import { ROW_WITH_META_HEIGHT } from "../tasks/listWindow";
import type { RowTag } from "../tasks/rowTags";
import type { RowHandlers } from "../tasks/rowHandlers";
import { TaskRows } from "../tasks/TaskRows";
import { headingDate, weekdayName } from "./dayLabels";

export interface DaySectionProps {
  date: DateKey;
  tasks: Task[];
  today: DateKey;
  firstIndex: number;
  /** The clamped selection when it is on this day, else -1. */
  selection: number;
  /** How many rows are drawn, from the top. */
  drawnRows: number;
  adding: boolean;
  /** A new key opens a fresh field, focused, even on the same day. */
  addKey: number;
  tagOf: (task: Task) => RowTag;
  handlers: RowHandlers;
  onStartAdding: (date: DateKey) => void;
  onStopAdding: () => void;
  onAdd: (date: DateKey, text: string) => Promise<boolean>;
}

export const DaySection = memo(function DaySection({
  date,
  tasks,
  today,
  firstIndex,
  selection,
  drawnRows,
  adding,
  addKey,
  tagOf,
  handlers,
  onStartAdding,
  onStopAdding,
  onAdd,
}: DaySectionProps) {
  const dateText = headingDate(date);
  const weekday = weekdayName(date);
  const relative = date === today ? "Today" : date === addDays(today, 1) ? "Tomorrow" : null;
  const drawnCount = Math.min(drawnRows, tasks.length);
  const drawn = useMemo(
    () => (drawnCount === tasks.length ? tasks : tasks.slice(0, drawnCount)),
    [tasks, drawnCount],
  );
  const undrawn = tasks.length - drawnCount;
  return (
    <section
      className={tasks.length === 0 ? "up-day empty-day" : "up-day"}
      data-day={date}
      aria-label={`${dateText}, ${weekday}`}
    >
      <h2 className="up-day-heading">
        <span className="up-day-date">{dateText}</span>
        {relative && (
          <>
            <span className="up-dot">·</span>
            <span className="up-day-relative">{relative}</span>
          </>
        )}
        <span className="up-dot">·</span>
        <span className="up-day-weekday">{weekday}</span>
      </h2>
      <TaskRows
        tasks={drawn}
        firstIndex={firstIndex}
        selection={selection}
        today={today}
        tagOf={tagOf}
        handlers={handlers}
      />
      {undrawn > 0 && <div style={{ height: undrawn * ROW_WITH_META_HEIGHT }} />}
      {adding ? (
        <InlineAddField
          key={addKey}
          placeholder="Task name"
          label={`Add task on ${dateText}`}
          keepOpen
          readsPhrases
          onSubmit={(text) => onAdd(date, text)}
          onClose={onStopAdding}
        />
      ) : (
        <button type="button" className="add-row" onClick={() => onStartAdding(date)}>
          <PlusIcon size={16} />
          Add task
        </button>
      )}
    </section>
  );
});
