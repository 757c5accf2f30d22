// One drag on the timeline at a time: a press becomes a drag after 4 px, each
// move recomputes the span, release commits it, and Escape, pointer cancel or
// losing the window's focus drop it. The click after a drag is swallowed.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import {
  blockDragSpan,
  createSpan,
  movedMinutes,
  passedThreshold,
  planSpan,
  type DragKind,
} from "./dragSpans";
import { minuteAt, type Span } from "./geometry";

export interface DragPress {
  kind: DragKind;
  taskId: string | null;
  title: string;
  /** The block's span before the drag; for block kinds. */
  old: Span | null;
  /** How long the task lasts on the grid; for plan drags. */
  duration: number;
  /** The grid minute pressed; for create drags. */
  minute: number;
  x: number;
  y: number;
}

/** A drag under way: what the preview, the dragged block and the label show. */
export interface Drag {
  kind: DragKind;
  taskId: string | null;
  title: string;
  x: number;
  y: number;
  span: Span | null;
}

const DRAGGING_CLASS = "timeline-dragging";
/**
 * Laid over the window while a drag runs: it holds the grabbing cursor and
 * keeps hover effects off, without restyling the page under it.
 */
const COVER_CLASS = "drag-cover";

function spanAt(press: DragPress, grid: HTMLElement, x: number, y: number): Span | null {
  // Measured afresh: the grid may have scrolled since the press.
  const top = grid.getBoundingClientRect().top;
  switch (press.kind) {
    case "create":
      return createSpan(press.minute, minuteAt(y - top));
    case "plan": {
      const over = document
        .elementsFromPoint(x, y)
        .find((at) => !at.classList.contains(COVER_CLASS));
      return over && grid.contains(over) ? planSpan(minuteAt(y - top), press.duration) : null;
    }
    default:
      return press.old && blockDragSpan(press.kind, press.old, movedMinutes(y - press.y));
  }
}

function swallowNextClick(): void {
  const swallow = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
  };
  window.addEventListener("click", swallow, { capture: true, once: true });
  // The click, if any, follows the release in the same turn.
  setTimeout(() => window.removeEventListener("click", swallow, { capture: true }), 0);
}

export function useTimelineDrag(
  gridRef: RefObject<HTMLElement | null>,
  onCommit: (press: DragPress, span: Span | null) => void,
) {
  const [drag, setDrag] = useState<Drag | null>(null);
  const endRef = useRef<(() => void) | null>(null);
  const commitRef = useRef(onCommit);
  useEffect(() => {
    commitRef.current = onCommit;
  });

  const start = useCallback(
    (press: DragPress) => {
      endRef.current?.();
      const grid = gridRef.current;
      if (!grid) return;
      let begun = false;
      const cover = document.createElement("div");
      cover.className = COVER_CLASS;

      const end = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        window.removeEventListener("pointercancel", end);
        window.removeEventListener("blur", end);
        window.removeEventListener("keydown", onKey, true);
        document.body.classList.remove(DRAGGING_CLASS);
        cover.remove();
        endRef.current = null;
        setDrag(null);
      };
      const onMove = (event: PointerEvent) => {
        if (!event.isPrimary) return;
        if (!begun) {
          if (!passedThreshold(event.clientX - press.x, event.clientY - press.y)) return;
          begun = true;
          document.body.classList.add(DRAGGING_CLASS);
          document.body.append(cover);
        }
        const span = spanAt(press, grid, event.clientX, event.clientY);
        setDrag({
          kind: press.kind,
          taskId: press.taskId,
          title: press.title,
          x: event.clientX,
          y: event.clientY,
          span,
        });
      };
      const onUp = (event: PointerEvent) => {
        if (!event.isPrimary) return;
        const wasDrag = begun;
        const span = wasDrag ? spanAt(press, grid, event.clientX, event.clientY) : null;
        end();
        if (!wasDrag) return;
        swallowNextClick();
        commitRef.current(press, span);
      };
      const onKey = (event: KeyboardEvent) => {
        if (event.key !== "Escape") return;
        event.preventDefault();
        event.stopImmediatePropagation();
        end();
      };

      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
      window.addEventListener("pointercancel", end);
      window.addEventListener("blur", end);
      window.addEventListener("keydown", onKey, true);
      endRef.current = end;
    },
    [gridRef],
  );

  // The drag ends with the view.
  useEffect(() => () => endRef.current?.(), []);
  return { drag, start };
}

/** Only the primary button of the primary pointer starts a drag. */
export function isPrimaryPress(event: { button: number; isPrimary: boolean }): boolean {
  return event.button === 0 && event.isPrimary;
}
