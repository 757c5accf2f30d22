// One timed task on the grid. Memoised: during a drag only the dragged block
// gets new props. A day can hold hundreds, so each is a few plain boxes: the
// resize handles are drawn by the stylesheet and found by where the press lands.
import { memo, type PointerEvent as ReactPointerEvent } from "react";
import { CompleteButton } from "../controls/CompleteButton";
import { markStyle, type MarkColours } from "../projects/projectMark";
import type { DragKind } from "./dragSpans";
import { enterOpens } from "./enterOpens";
import {
  blockHeight,
  blockPartAt,
  pixelsOf,
  SHORT_BLOCK_PX,
  spanTimes,
  type BlockText,
  type Span,
} from "./geometry";

export interface TimeBlockViewProps {
  taskId: string;
  title: string;
  priority: number;
  /** The span shown, as numbers so that equal spans compare equal: the task's own, or the drag's. */
  start: number;
  end: number;
  /** The stored time text, "09:00-10:30" or "09:00". */
  timeText: string;
  column: number;
  columns: number;
  text: BlockText;
  colours: MarkColours | null;
  selected: boolean;
  dragging: boolean;
  onPress: (event: ReactPointerEvent, taskId: string, kind: DragKind) => void;
  onOpen: (taskId: string) => void;
  onComplete: (taskId: string) => void;
}

function shownTime(span: Span): string {
  const { time, endTime } = spanTimes(span);
  return endTime ? `${time}-${endTime}` : time;
}

export const TimeBlockView = memo(function TimeBlockView({
  taskId,
  title,
  priority,
  start,
  end,
  timeText,
  column,
  columns,
  text,
  colours,
  selected,
  dragging,
  onPress,
  onOpen,
  onComplete,
}: TimeBlockViewProps) {
  const span = { start, end };
  const height = blockHeight(span);
  const classes = [
    "time-block",
    selected ? "selected" : "",
    height < SHORT_BLOCK_PX ? "short" : "",
    dragging ? "dragging" : "",
  ]
    .filter(Boolean)
    .join(" ");
  return (
    <div
      className={classes}
      role="button"
      tabIndex={0}
      aria-label={`${title}, ${timeText}`}
      // A block too narrow for its title names it on hover.
      title={text === "none" ? title : undefined}
      data-task-id={taskId}
      style={{
        top: pixelsOf(span.start),
        height,
        left: `${(column / columns) * 100}%`,
        width: `${100 / columns}%`,
        ...(colours ? markStyle(colours) : {}),
      }}
      onPointerDown={(event) => {
        const box = event.currentTarget.getBoundingClientRect();
        onPress(event, taskId, blockPartAt(event.clientY - box.top, box.height));
      }}
      onClick={() => onOpen(taskId)}
      onKeyDown={enterOpens(() => onOpen(taskId))}
    >
      {/* Its tick is drawn by the stylesheet: a day can hold hundreds of blocks. */}
      <CompleteButton title={title} priority={priority} onComplete={() => onComplete(taskId)} />
      {text !== "none" && (
        <div className="block-text">
          <span className="block-title">{title}</span>
          {text === "title and time" && (
            <span className="block-time">{dragging ? shownTime(span) : timeText}</span>
          )}
        </div>
      )}
    </div>
  );
});
