// Today: the day's timeline beside the plan. Blocks are drawn, moved and
// resized on the grid; plan rows are dragged onto it; the add popover takes
// the place of the quick-add card.
import "./today.css";
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import type { Task } from "../../domain/entities";
import { flattenProjectTree, isProjectGone, projectTree } from "../../domain/projectHierarchy";
import { todayGroups } from "../../domain/tasks";
import { layoutTimeBlocks } from "../../domain/timeBlocks";
import { readText, writeText } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";
import { usePreferenceSet } from "../controls/usePreferenceSet";
import type { ChipMenuItem } from "../pickers/ChipMenu";
import type { MarkColours } from "../projects/projectMark";
import { rowTagLookup } from "../tasks/rowTags";
import type { RowHandlers } from "../tasks/rowHandlers";
import { LIST_KEY_ACTIONS } from "../tasks/listKeys";
import { useKeyActions } from "../keys/keyActions";
import { AddPopover } from "./AddPopover";
import { daySummary, groupsSize } from "./daySummary";
import {
  blockDragSpan,
  planDuration,
  plannedDue,
  retimedDue,
  sameSpan,
  type DragKind,
} from "./dragSpans";
import { minuteAt, taskSpan, type Span } from "./geometry";
import { PLAN_GROUPS, type PlanGroupId } from "./planGroups";
import { PlanPanel } from "./PlanPanel";
import { Timeline } from "./Timeline";
import { isPrimaryPress, useTimelineDrag, type DragPress } from "./useTimelineDrag";

export interface TodayViewProps {
  selection: number;
  handlers: RowHandlers;
  addRef: RefObject<(() => void) | null>;
}

const NOW_REFRESH_MS = 15000;

const dateFormat = new Intl.DateTimeFormat(undefined, {
  weekday: "short",
  day: "numeric",
  month: "short",
  timeZone: "UTC",
});

function headerDate(today: string): string {
  const [year, month, day] = today.split("-").map(Number);
  return dateFormat.format(Date.UTC(year, month - 1, day));
}

const minuteOfDay = (moment: Date) => moment.getHours() * 60 + moment.getMinutes();

function useNowMinute(): number {
  const [minute, setMinute] = useState(() => minuteOfDay(new Date()));
  useEffect(() => {
    const timer = setInterval(() => setMinute(minuteOfDay(new Date())), NOW_REFRESH_MS);
    return () => clearInterval(timer);
  }, []);
  return minute;
}

export function TodayView({ selection, handlers, addRef }: TodayViewProps) {
  const state = useTodoState((fields) => fields.state);
  const today = useTodoState((fields) => fields.today);
  const ready = useTodoState((fields) => fields.ready);
  const { edit } = useTodoActions();
  const [planOpen, setPlanOpen] = useState(() => readText(STORAGE_KEYS.planPanelOpen) !== "closed");
  const [collapsed, toggleGroup] = usePreferenceSet(STORAGE_KEYS.collapsedPlanGroups);
  const [filterId, setFilterId] = useState<string | null>(null);
  const [popover, setPopover] = useState<{ key: number; drawn: Span | null } | null>(null);
  const nowMinute = useNowMinute();
  const gridRef = useRef<HTMLDivElement>(null);

  const activeFilter =
    filterId !== null && state.projects.has(filterId) && !isProjectGone(state, filterId)
      ? filterId
      : null;
  const day = useMemo(() => todayGroups(state, today), [state, today]);
  const plan = useMemo(
    () => (activeFilter === null ? day : todayGroups(state, today, activeFilter)),
    [day, state, today, activeFilter],
  );
  const blocks = useMemo(() => layoutTimeBlocks(day.timeBlocked), [day]);

  const visible = useMemo(
    () =>
      planOpen
        ? PLAN_GROUPS.filter(({ id }) => !collapsed.has(id)).flatMap(({ id }) => plan[id])
        : [...day.allDay, ...day.timeBlocked],
    [planOpen, collapsed, plan, day],
  );
  const selectedId =
    visible.length === 0 ? null : visible[Math.min(selection, visible.length - 1)].id;

  // Colours and tags worked out once per project and state.
  const tags = useMemo(() => rowTagLookup(state, null), [state]);
  const coloursOf = useCallback(
    (task: Task): MarkColours | null => {
      const { tagName, tagLight, tagDark } = tags(task);
      return tagName === null ? null : { light: tagLight, dark: tagDark };
    },
    [tags],
  );
  const tagOf = useCallback((task: Task) => tags(task).tagName, [tags]);

  const latest = useRef({ visible, blocks, handlers });
  useLayoutEffect(() => {
    latest.current = { visible, blocks, handlers };
  });
  const open = useCallback((taskId: string) => {
    const { visible: list, handlers: now } = latest.current;
    const at = list.findIndex((task) => task.id === taskId);
    if (at >= 0) now.onSelect(at);
    now.onOpen(taskId);
  }, []);
  const complete = useCallback((taskId: string) => latest.current.handlers.onComplete(taskId), []);
  useKeyActions(LIST_KEY_ACTIONS, {
    visible,
    selection,
    select: handlers.onSelect,
    open,
    complete,
  });
  // What "q" and the sidebar's "Add task" do here.
  useLayoutEffect(() => {
    addRef.current = () => setPopover((was) => ({ key: (was?.key ?? 0) + 1, drawn: null }));
    return () => {
      addRef.current = null;
    };
  });

  const { drag, start } = useTimelineDrag(gridRef, (press: DragPress, span: Span | null) => {
    if (press.kind === "create") {
      if (span) setPopover((was) => ({ key: (was?.key ?? 0) + 1, drawn: span }));
      return;
    }
    const task = press.taskId === null ? undefined : state.tasks.get(press.taskId);
    if (!task || !span) return;
    if (press.kind === "plan") {
      void edit(task.id, { due: plannedDue(task.due, today, span) });
    } else if (task.due && press.old && !sameSpan(span, blockDragSpan(press.kind, press.old, 0))) {
      void edit(task.id, { due: retimedDue(task.due, span) });
    }
  });

  const press = (event: ReactPointerEvent, fields: Partial<DragPress> & { kind: DragKind }) =>
    start({
      taskId: null,
      title: "",
      old: null,
      duration: 0,
      minute: 0,
      x: event.clientX,
      y: event.clientY,
      ...fields,
    });
  const pressRef = useRef(press);
  useLayoutEffect(() => {
    pressRef.current = press;
  });

  const onPressGrid = useCallback((event: ReactPointerEvent<HTMLDivElement>) => {
    if (!isPrimaryPress(event) || (event.target as Element).closest(".time-block")) return;
    const top = event.currentTarget.getBoundingClientRect().top;
    pressRef.current(event, { kind: "create", minute: minuteAt(event.clientY - top) });
  }, []);
  const onPressBlock = useCallback((event: ReactPointerEvent, taskId: string, kind: DragKind) => {
    if (!isPrimaryPress(event)) return;
    const block = latest.current.blocks.find((candidate) => candidate.task.id === taskId);
    const old = block && taskSpan(block.task.due);
    if (!old) return;
    pressRef.current(event, { kind, taskId, title: block.task.title, old });
  }, []);
  const onPressRow = useCallback((event: ReactPointerEvent, task: Task) => {
    if (!isPrimaryPress(event)) return;
    pressRef.current(event, {
      kind: "plan",
      taskId: task.id,
      title: task.title,
      duration: planDuration(task.due),
    });
  }, []);

  const togglePlan = () => {
    writeText(STORAGE_KEYS.planPanelOpen, planOpen ? "closed" : "open");
    setPlanOpen(!planOpen);
  };
  const onToggleGroup = useCallback((id: PlanGroupId) => toggleGroup(id), [toggleGroup]);

  const filterItems: ChipMenuItem[] = useMemo(
    () => [
      {
        key: "all",
        label: "All projects",
        checked: activeFilter === null,
        onSelect: () => setFilterId(null),
      },
      ...flattenProjectTree(projectTree(state)).map(({ project, depth }) => ({
        key: project.id,
        label: project.name,
        depth,
        checked: project.id === activeFilter,
        onSelect: () => setFilterId(project.id),
      })),
    ],
    [state, activeFilter],
  );
  const filterLabel =
    activeFilter === null ? "All projects" : (state.projects.get(activeFilter)?.name ?? "");
  const planCount = groupsSize(plan);

  return (
    <div className="today-view">
      <header className="today-header">
        <h1 className="view-title">Today</h1>
        <span className="today-date">{headerDate(today)}</span>
        <span className="today-summary">{daySummary(day)}</span>
        <span className="spacer" />
        <button
          type="button"
          className={planOpen ? "plan-toggle on" : "plan-toggle"}
          aria-pressed={planOpen}
          title={planOpen ? "Hide plan" : "Show plan"}
          onClick={togglePlan}
        >
          Plan: {planCount}
        </button>
      </header>
      {!ready ? (
        <p className="empty-loading">Loading…</p>
      ) : (
        <div className="today-body">
          <Timeline
            allDay={day.allDay}
            blocks={blocks}
            selectedId={selectedId}
            nowMinute={nowMinute}
            drag={drag}
            drawn={popover?.drawn ?? null}
            gridRef={gridRef}
            coloursOf={coloursOf}
            onPressBlock={onPressBlock}
            onPressGrid={onPressGrid}
            onOpen={open}
            onComplete={complete}
          />
          {planOpen && (
            <PlanPanel
              groups={plan}
              collapsed={collapsed}
              onToggleGroup={onToggleGroup}
              filterLabel={filterLabel}
              filterItems={filterItems}
              selectedId={selectedId}
              today={today}
              tagOf={tagOf}
              onOpen={open}
              onComplete={complete}
              onPressRow={onPressRow}
            />
          )}
        </div>
      )}
      {drag?.kind === "plan" && (
        <div
          className={drag.span ? "plan-drag-label" : "plan-drag-label invalid"}
          style={{ left: drag.x + 12, top: drag.y + 12 }}
        >
          {drag.title}
        </div>
      )}
      {popover && (
        <AddPopover
          key={popover.key}
          drawn={popover.drawn}
          today={today}
          state={state}
          onClose={() => setPopover(null)}
        />
      )}
    </div>
  );
}
