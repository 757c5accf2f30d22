// A run of open task rows, numbered on from the rows above it. Long runs
// draw only the rows near the visible part of the main area.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { DateKey } from "../../dates/types";
import type { Task } from "../../domain/entities";
import { rowOffsets, visibleRows, WINDOW_FROM } from "./listWindow";
import type { RowHandlers } from "./rowHandlers";
import type { RowTag } from "./rowTags";
import { TaskRow } from "./TaskRow";

export interface TaskRowsProps {
  tasks: Task[];
  firstIndex: number;
  /** The clamped selection; -1 for none. */
  selection: number;
  today: DateKey;
  tagOf: (task: Task) => RowTag;
  handlers: RowHandlers;
}

export function TaskRows(props: TaskRowsProps) {
  const onSelect = useSelectByTask(props);
  if (props.tasks.length === 0) return null;
  if (props.tasks.length >= WINDOW_FROM) return <WindowedRows {...props} onSelect={onSelect} />;
  return (
    <ul className="task-list">{props.tasks.map((task, at) => row(props, onSelect, task, at))}</ul>
  );
}

/** Selecting by task keeps the same callback while rows come and go. */
function useSelectByTask({ tasks, firstIndex, handlers }: TaskRowsProps) {
  const latest = useRef({ tasks, firstIndex, handlers });
  useLayoutEffect(() => {
    latest.current = { tasks, firstIndex, handlers };
  });
  return useCallback((taskId: string) => {
    const { tasks, firstIndex, handlers } = latest.current;
    const at = tasks.findIndex((task) => task.id === taskId);
    if (at !== -1) handlers.onSelect(firstIndex + at);
  }, []);
}

function row(
  { firstIndex, selection, today, tagOf, handlers }: TaskRowsProps,
  onSelect: (taskId: string) => void,
  task: Task,
  at: number,
) {
  return (
    <TaskRow
      key={task.id}
      task={task}
      selected={firstIndex + at === selection}
      today={today}
      {...tagOf(task)}
      onOpen={handlers.onOpen}
      onComplete={handlers.onComplete}
      onSelect={onSelect}
    />
  );
}

function WindowedRows(props: TaskRowsProps & { onSelect: (taskId: string) => void }) {
  const { tasks, firstIndex, selection, tagOf } = props;
  const listRef = useRef<HTMLUListElement>(null);
  const offsets = useMemo(
    () =>
      rowOffsets(
        tasks.map(
          (task) =>
            Number(task.due !== null || tagOf(task).tagName !== null) +
            Number(task.description !== ""),
        ),
      ),
    [tasks, tagOf],
  );
  const [range, setRange] = useState({ start: 0, end: Math.min(tasks.length, 40) });

  useLayoutEffect(() => {
    const list = listRef.current;
    const scroller = list?.closest<HTMLElement>(".main");
    if (!list || !scroller) return undefined;
    const update = () => {
      const top = list.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
      const next = visibleRows(offsets, -top, scroller.clientHeight - top);
      setRange((was) => (was.start === next.start && was.end === next.end ? was : next));
    };
    update();
    scroller.addEventListener("scroll", update, { passive: true });
    window.addEventListener("resize", update);
    return () => {
      scroller.removeEventListener("scroll", update);
      window.removeEventListener("resize", update);
    };
  }, [offsets]);

  // A row moved to by the keyboard may not be drawn yet: scroll it into view.
  const selectedHere = selection - firstIndex;
  useEffect(() => {
    const list = listRef.current;
    const scroller = list?.closest<HTMLElement>(".main");
    if (!list || !scroller || selectedHere < 0 || selectedHere >= tasks.length) return;
    const listTop =
      list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    const top = listTop + offsets[selectedHere];
    const bottom = listTop + offsets[selectedHere + 1];
    // The sticky top bar covers the first 44 px.
    if (top < scroller.scrollTop + 44) scroller.scrollTop = Math.floor(top - 44);
    else if (bottom > scroller.scrollTop + scroller.clientHeight) {
      scroller.scrollTop = Math.ceil(bottom - scroller.clientHeight);
    }
  }, [selectedHere, offsets, tasks.length]);

  const start = Math.min(range.start, tasks.length);
  const end = Math.min(range.end, tasks.length);
  const total = offsets[tasks.length];
  return (
    <ul
      ref={listRef}
      className="task-list windowed"
      style={{ paddingTop: offsets[start], paddingBottom: total - offsets[end] }}
    >
      {tasks.slice(start, end).map((task, at) => row(props, props.onSelect, task, start + at))}
    </ul>
  );
}
