// The day on a grid: the all-day strip, the hours, the timed tasks laid out in
// columns, the preview of a drag or drawn block, and the current-time line.
import {
  memo,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from "react";
import { flushSync } from "react-dom";
import { minutesToTime } from "../../dates";
import type { Task } from "../../domain/entities";
import type { TimeBlock } from "../../domain/timeBlocks";
import { followScroll } from "../controls/followScroll";
import type { MarkColours } from "../projects/projectMark";
import { afterFirstFrame } from "./afterFirstFrame";
import { AllDayStrip } from "./AllDayStrip";
import { sameSpan, type DragKind } from "./dragSpans";
import {
  blockHeight,
  blockText,
  GRID_PX,
  initialScrollTop,
  pixelsOf,
  shownHourLabels,
  shownMinutes,
  spanText,
  taskSpan,
  type Span,
} from "./geometry";
import { TimeBlockView } from "./TimeBlockView";
import type { Drag } from "./useTimelineDrag";

export interface TimelineProps {
  allDay: Task[];
  blocks: TimeBlock[];
  selectedId: string | null;
  nowMinute: number;
  drag: Drag | null;
  drawn: Span | null;
  gridRef: RefObject<HTMLDivElement | null>;
  coloursOf: (task: Task) => MarkColours | null;
  onPressBlock: (event: ReactPointerEvent, taskId: string, kind: DragKind) => void;
  onPressGrid: (event: ReactPointerEvent<HTMLDivElement>) => void;
  onOpen: (taskId: string) => void;
  onComplete: (taskId: string) => void;
}

const HOURS = Array.from({ length: 24 }, (_, hour) => `${String(hour).padStart(2, "0")}:00`);

const HourGutter = memo(function HourGutter({ nowMinute }: { nowMinute: number }) {
  const shown = shownHourLabels(nowMinute);
  return (
    <div className="hour-gutter" aria-hidden="true">
      {HOURS.map((label, hour) => (
        <div key={label} className="hour-row">
          {shown[hour] && <span className="hour-label">{label}</span>}
        </div>
      ))}
    </div>
  );
});

function timeText(task: Task): string {
  const due = task.due;
  if (!due?.time) return "";
  return due.endTime ? `${due.time}-${due.endTime}` : due.time;
}

export function Timeline({
  allDay,
  blocks,
  selectedId,
  nowMinute,
  drag,
  drawn,
  gridRef,
  coloursOf,
  onPressBlock,
  onPressGrid,
  onOpen,
  onComplete,
}: TimelineProps) {
  const scrollerRef = useRef<HTMLElement>(null);
  const stripRef = useRef<HTMLDivElement>(null);
  const nowRef = useRef(nowMinute);
  // Only the blocks near the visible hours are drawn: a crowded day stays quick to show.
  const [shown, setShown] = useState<Span | null>(null);
  // Narrow columns leave out the block texts, so the grid's width is followed too.
  const [gridWidth, setGridWidth] = useState(0);

  // The first view of the day puts the current time a third of the way down.
  // Placed from the first resize observation, which comes after the browser has
  // laid the frame out and before it paints: reading the layout then forces none
  // inside the commit, and the blocks in view are drawn in time for that paint.
  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    const grid = gridRef.current;
    const strip = stripRef.current;
    if (!scroller || !grid || !strip) return undefined;
    // The first frame draws just what is in view; an hour either side follows.
    let spare = 0;
    let step = 1;
    const update = () => {
      // In view: from below the all-day strip, which stays on top, to the scroller's bottom.
      const gridTop = grid.getBoundingClientRect().top;
      const top = strip.getBoundingClientRect().bottom - gridTop;
      const bottom =
        scroller.getBoundingClientRect().top + scroller.clientTop + scroller.clientHeight - gridTop;
      const next = shownMinutes(top, bottom - top, spare, step);
      setShown((was) => (sameSpan(was, next) ? was : next));
      setGridWidth(grid.clientWidth);
    };
    let stop: (() => void) | null = null;
    const place = () => {
      const gridOffset =
        grid.getBoundingClientRect().top -
        scroller.getBoundingClientRect().top +
        scroller.scrollTop;
      scroller.scrollTop = initialScrollTop(
        nowRef.current,
        scroller.clientHeight,
        scroller.scrollHeight,
        gridOffset,
      );
      stop = followScroll(scroller, update);
    };
    // The plan panel opening or closing narrows the grid without a window resize.
    const resized = new ResizeObserver(() => {
      if (stop === null) flushSync(place);
      else update();
    });
    resized.observe(grid);
    const cancelSpare = afterFirstFrame(() => {
      spare = 60;
      step = 60;
      update();
    });
    return () => {
      stop?.();
      cancelSpare();
      resized.disconnect();
    };
  }, [gridRef]);

  // A block chosen from the keyboard or the plan comes into view; the first
  // selection leaves the opening scroll alone.
  const shownSelection = useRef(selectedId);
  useEffect(() => {
    if (shownSelection.current === selectedId) return;
    shownSelection.current = selectedId;
    gridRef.current
      ?.querySelector(`.time-block[data-task-id="${CSS.escape(selectedId ?? "")}"]`)
      ?.scrollIntoView({ block: "nearest" });
  }, [selectedId, gridRef]);

  const draggedBlock = drag && drag.kind !== "create" && drag.kind !== "plan" ? drag : null;
  const previewSpan =
    drag && (drag.kind === "create" || drag.kind === "plan") ? drag.span : drag ? null : drawn;

  return (
    <section ref={scrollerRef} className="timeline" aria-label="Day calendar">
      <AllDayStrip
        ref={stripRef}
        tasks={allDay}
        selectedId={selectedId}
        coloursOf={coloursOf}
        onOpen={onOpen}
        onComplete={onComplete}
      />
      <div className="day-body">
        <HourGutter nowMinute={nowMinute} />
        <div
          ref={gridRef}
          className="day-grid"
          style={{ height: GRID_PX }}
          onPointerDown={onPressGrid}
        >
          {blocks.map((block) => {
            const { task } = block;
            // The layout reads an end of 23:59 as such; the grid draws it to the day's end.
            const own = taskSpan(task.due) ?? { start: block.startMin, end: block.endMin };
            const span = (draggedBlock?.taskId === task.id && draggedBlock.span) || own;
            const inView = shown !== null && span.end >= shown.start && span.start <= shown.end;
            if (!inView && span === own && task.id !== selectedId) return null;
            return (
              <TimeBlockView
                key={task.id}
                taskId={task.id}
                title={task.title}
                priority={task.priority}
                start={span.start}
                end={span.end}
                timeText={timeText(task)}
                column={block.column}
                columns={block.columns}
                text={blockText(gridWidth / block.columns)}
                colours={coloursOf(task)}
                selected={task.id === selectedId}
                dragging={span !== own}
                onPress={onPressBlock}
                onOpen={onOpen}
                onComplete={onComplete}
              />
            );
          })}
          {previewSpan && (
            <div
              className="block-preview"
              data-block-preview=""
              style={{ top: pixelsOf(previewSpan.start), height: blockHeight(previewSpan) }}
            >
              {drag?.kind === "plan" && <span className="block-title">{drag.title}</span>}
              <span className="block-time">{spanText(previewSpan)}</span>
            </div>
          )}
          <div className="now-line" style={{ top: pixelsOf(nowMinute) }}>
            <span className="now-label">
              {minutesToTime(Math.min(Math.floor(nowMinute), 1439))}
            </span>
          </div>
        </div>
      </div>
    </section>
  );
}
