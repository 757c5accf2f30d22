// The sidebar's resize handle: drag it, or use the keyboard when it has focus.
import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from "react";
import {
  clampSidebarWidth,
  SIDEBAR_BIG_STEP,
  SIDEBAR_DEFAULT,
  SIDEBAR_MIN,
  SIDEBAR_STEP,
  sidebarLimit,
} from "./sidebarWidth";

export interface SidebarHandleProps {
  width: number;
  windowWidth: number;
  /** Shows a width without storing it; null goes back to the stored one, fitted to the window. */
  onPreview: (width: number | null) => void;
  /** Shows and stores a width. */
  onCommit: (width: number) => void;
}

const RESIZING = "sidebar-resizing";

export function SidebarHandle({ width, windowWidth, onPreview, onCommit }: SidebarHandleProps) {
  const endDrag = useRef<(() => void) | null>(null);
  useEffect(() => () => endDrag.current?.(), []);

  const startDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || !event.isPrimary) return;
    event.preventDefault();
    endDrag.current?.();
    const startX = event.clientX;
    const startWidth = width;
    const handle = event.currentTarget;
    try {
      handle.setPointerCapture(event.pointerId);
    } catch {
      // Without capture the drag still follows the window's pointer events.
    }
    document.body.classList.add(RESIZING);
    const widthAt = (x: number) => clampSidebarWidth(startWidth + x - startX, window.innerWidth);

    const onMove = (move: PointerEvent) => onPreview(widthAt(move.clientX));
    const onUp = (up: PointerEvent) => {
      stop();
      onCommit(widthAt(up.clientX));
    };
    // Back to the stored width, not a fixed copy of it: the sidebar follows the window again.
    const cancel = () => {
      stop();
      onPreview(null);
    };
    const onKey = (key: KeyboardEvent) => {
      if (key.key !== "Escape") return;
      key.preventDefault();
      key.stopImmediatePropagation();
      cancel();
    };
    const stop = () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
      window.removeEventListener("pointercancel", cancel);
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("blur", cancel);
      document.body.classList.remove(RESIZING);
      endDrag.current = null;
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", cancel);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("blur", cancel);
    endDrag.current = cancel;
  };

  const limit = sidebarLimit(windowWidth);
  return (
    <div
      className="sidebar-handle"
      role="separator"
      aria-orientation="vertical"
      aria-label="Resize sidebar"
      aria-valuenow={width}
      aria-valuemin={SIDEBAR_MIN}
      aria-valuemax={limit}
      tabIndex={0}
      onPointerDown={startDrag}
      onDoubleClick={() => onCommit(SIDEBAR_DEFAULT)}
      onKeyDown={(event) => {
        const step = event.shiftKey ? SIDEBAR_BIG_STEP : SIDEBAR_STEP;
        const next =
          event.key === "ArrowLeft"
            ? width - step
            : event.key === "ArrowRight"
              ? width + step
              : event.key === "Home"
                ? SIDEBAR_MIN
                : event.key === "End"
                  ? limit
                  : event.key === "Enter"
                    ? SIDEBAR_DEFAULT
                    : null;
        if (next === null) return;
        event.preventDefault();
        event.stopPropagation();
        onCommit(clampSidebarWidth(next, windowWidth));
      }}
    />
  );
}
