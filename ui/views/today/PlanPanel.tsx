// The plan beside the timeline: what is overdue, all-day and time-blocked,
// optionally narrowed to one project. Rows can be dragged onto the grid.
// Long plans draw only the rows near the panel's visible part, and the first
// frame only the visible ones.
import {
  memo,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
} from "react";
import { dueBucket, dueLabel } from "../../dates";
import type { DateKey } from "../../dates/types";
import type { Task } from "../../domain/entities";
import { followScroll } from "../controls/followScroll";
import { CompleteButton } from "../controls/CompleteButton";
import { ChevronIcon, HashIcon } from "../controls/icons";
import { DescriptionPreview } from "../description/DescriptionPreview";
import { ChipMenu, type ChipMenuItem } from "../pickers/ChipMenu";
import { enterOpens } from "./enterOpens";
import { afterFirstFrame } from "./afterFirstFrame";
import { PLAN_GROUPS, type PlanGroupId } from "./planGroups";

export interface PlanPanelProps {
  groups: Record<PlanGroupId, Task[]>;
  collapsed: ReadonlySet<string>;
  onToggleGroup: (id: PlanGroupId) => void;
  filterLabel: string;
  filterItems: ChipMenuItem[];
  selectedId: string | null;
  today: DateKey;
  tagOf: (task: Task) => string | null;
  onOpen: (taskId: string) => void;
  onComplete: (taskId: string) => void;
  onPressRow: (event: ReactPointerEvent, task: Task) => void;
}

type Item =
  | { type: "head"; id: PlanGroupId; label: string; count: number; collapsed: boolean }
  | { type: "row"; task: Task }
  | { type: "empty"; id: PlanGroupId };

// Fixed heights (the stylesheet holds the same), so offsets are plain sums.
const HEIGHTS = { head: 36, row: 54, empty: 32 } as const;
/** A row with a description preview has one more line. */
const PREVIEW_HEIGHT = 19;

const heightOf = (item: Item) =>
  HEIGHTS[item.type] + (item.type === "row" && item.task.description !== "" ? PREVIEW_HEIGHT : 0);
/** Drawn beyond the visible part, from the second frame on. */
const OVERSCAN = 600;

function planItems(groups: Record<PlanGroupId, Task[]>, collapsed: ReadonlySet<string>): Item[] {
  const items: Item[] = [];
  for (const { id, label } of PLAN_GROUPS) {
    const tasks = groups[id];
    const closed = collapsed.has(id);
    items.push({ type: "head", id, label, count: tasks.length, collapsed: closed });
    if (closed) continue;
    if (tasks.length === 0) items.push({ type: "empty", id });
    for (const task of tasks) items.push({ type: "row", task });
  }
  return items;
}

export const PlanPanel = memo(function PlanPanel(props: PlanPanelProps) {
  const { groups, collapsed, filterLabel, filterItems, selectedId } = props;
  const items = useMemo(() => planItems(groups, collapsed), [groups, collapsed]);
  const offsets = useMemo(() => {
    const tops = [0];
    for (const item of items) tops.push(tops[tops.length - 1] + heightOf(item));
    return tops;
  }, [items]);
  const scrollRef = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 800 });
  const [overscan, setOverscan] = useState(0);

  useLayoutEffect(() => {
    const scroller = scrollRef.current;
    if (!scroller) return undefined;
    const update = () =>
      setView((was) =>
        was.top === scroller.scrollTop && was.height === scroller.clientHeight
          ? was
          : { top: scroller.scrollTop, height: scroller.clientHeight },
      );
    const stop = followScroll(scroller, update);
    const cancelOverscan = afterFirstFrame(() => setOverscan(OVERSCAN));
    return () => {
      stop();
      cancelOverscan();
    };
  }, []);

  // A row reached by the keyboard may lie outside the drawn part: bring it in.
  useLayoutEffect(() => {
    const scroller = scrollRef.current;
    const at = items.findIndex((item) => item.type === "row" && item.task.id === selectedId);
    if (!scroller || at < 0) return;
    const top = offsets[at];
    const bottom = offsets[at + 1];
    if (top < scroller.scrollTop) scroller.scrollTop = top;
    else if (bottom > scroller.scrollTop + scroller.clientHeight) {
      scroller.scrollTop = bottom - scroller.clientHeight;
    }
  }, [selectedId, items, offsets]);

  let start = 0;
  while (start < items.length && offsets[start + 1] < view.top - overscan) start++;
  let end = start;
  while (end < items.length && offsets[end] < view.top + view.height + overscan) end++;

  return (
    <aside className="plan-panel" aria-label="Plan">
      <div className="plan-head">
        <h2 className="plan-title">Plan</h2>
        <ChipMenu
          label={filterLabel}
          ariaLabel="Filter by project"
          icon={<HashIcon size={14} />}
          trailingIcon={<ChevronIcon size={14} />}
          className="plan-filter"
          items={filterItems}
        />
      </div>
      <div ref={scrollRef} className="plan-scroll">
        <div
          style={{
            paddingTop: offsets[start],
            paddingBottom: offsets[offsets.length - 1] - offsets[end],
          }}
        >
          {groupRuns(items, start, end).map((run) => (
            <section key={run.id} className="plan-group" aria-label={run.label}>
              {run.items.map((item) => planItem(item, props))}
            </section>
          ))}
        </div>
      </div>
    </aside>
  );
});

/** The drawn items, split by group so that each group is its own section. */
function groupRuns(items: Item[], start: number, end: number) {
  const runs: { id: PlanGroupId; label: string; items: Item[] }[] = [];
  let head: { id: PlanGroupId; label: string } | null = null;
  for (let at = 0; at < end; at++) {
    const item = items[at];
    if (item.type === "head") head = item;
    if (at < start || head === null) continue;
    let run = runs.at(-1);
    if (!run || run.id !== head.id) {
      run = { id: head.id, label: head.label, items: [] };
      runs.push(run);
    }
    run.items.push(item);
  }
  return runs;
}

function planItem(item: Item, props: PlanPanelProps) {
  switch (item.type) {
    case "head":
      return (
        <button
          key="head"
          type="button"
          className={item.collapsed ? "plan-group-head collapsed" : "plan-group-head"}
          aria-expanded={!item.collapsed}
          onClick={() => props.onToggleGroup(item.id)}
        >
          <ChevronIcon size={14} className="chevron" />
          <span className="plan-group-label">{item.label}</span>
          <span className="plan-group-count">{item.count}</span>
        </button>
      );
    case "empty":
      return (
        <p key="empty" className="plan-empty">
          Nothing here
        </p>
      );
    case "row":
      return <PlanRow key={item.task.id} task={item.task} {...props} />;
  }
}

function PlanRow({
  task,
  selectedId,
  today,
  tagOf,
  onOpen,
  onComplete,
  onPressRow,
}: { task: Task } & PlanPanelProps) {
  const tag = tagOf(task);
  return (
    <div
      className={[
        "plan-row",
        task.id === selectedId ? "selected" : "",
        task.description !== "" ? "has-preview" : "",
      ]
        .filter(Boolean)
        .join(" ")}
      data-task-id={task.id}
      role="button"
      tabIndex={0}
      onPointerDown={(event) => onPressRow(event, task)}
      onClick={() => onOpen(task.id)}
      onKeyDown={enterOpens(() => onOpen(task.id))}
    >
      <CompleteButton
        title={task.title}
        priority={task.priority}
        onComplete={() => onComplete(task.id)}
        tickSize={10}
      />
      <div className="plan-row-body">
        <div className="plan-row-title">{task.title}</div>
        {task.description !== "" && <DescriptionPreview description={task.description} />}
        <div className="task-meta">
          {task.due && (
            <span className={`due ${dueBucket(task.due.date, today)}`}>
              {dueLabel(task.due, today)}
            </span>
          )}
          {tag !== null && <span className="tag">{tag}</span>}
        </div>
      </div>
    </div>
  );
}
