// Dragging a project row: nothing happens until the pointer has moved 4 px;
// then a ghost label follows it, the row under it becomes the target, and a
// release places the project. Escape, a cancelled pointer or losing the window
// end the drag without a move.
import { useCallback, useEffect, useRef, useState, type PointerEvent } from "react";
import type { State } from "../../domain/entities";
import {
  dragScene,
  dropVerdict,
  zoneAt,
  type DragScene,
  type DropTarget,
  type DropVerdict,
} from "./dropVerdict";

const THRESHOLD_PX = 4;
const GHOST_OFFSET_PX = 12;
export const DRAGGING_CLASS = "project-dragging";
export const DROP_PROJECT_ATTRIBUTE = "data-drop-project";
export const DROP_ROOT_ATTRIBUTE = "data-drop-root";

/** What the tree draws while a drag is under way. */
export interface DragView {
  projectId: string;
  target: DropTarget | null;
  verdict: DropVerdict;
}

export function targetAt(x: number, y: number): DropTarget | null {
  const hit = document.elementFromPoint(x, y);
  const row = hit?.closest<HTMLElement>(`[${DROP_PROJECT_ATTRIBUTE}]`);
  if (row) {
    const box = row.getBoundingClientRect();
    return {
      kind: "project",
      id: row.getAttribute(DROP_PROJECT_ATTRIBUTE) ?? "",
      zone: zoneAt(y - box.top, box.height),
    };
  }
  return hit?.closest(`[${DROP_ROOT_ATTRIBUTE}]`) ? { kind: "root" } : null;
}

function sameTarget(a: DropTarget | null, b: DropTarget | null): boolean {
  if (a === null || b === null) return a === b;
  if (a.kind === "root" || b.kind === "root") return a.kind === b.kind;
  return a.id === b.id && a.zone === b.zone;
}

function makeGhost(name: string): HTMLElement {
  const ghost = document.createElement("div");
  ghost.className = "project-drag-ghost";
  ghost.setAttribute("aria-hidden", "true");
  ghost.textContent = name;
  document.body.appendChild(ghost);
  return ghost;
}

/** The click that follows a drag's release would open the row: swallow it. */
function swallowNextClick(): void {
  const swallow = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
  };
  window.addEventListener("click", swallow, { capture: true, once: true });
  setTimeout(() => window.removeEventListener("click", swallow, { capture: true }), 0);
}

export function useProjectDrag(
  state: State,
  onDrop: (projectId: string, parentId: string | null, beforeId: string | null) => void,
) {
  const [view, setView] = useState<DragView | null>(null);
  const ending = useRef<(() => void) | null>(null);
  const latest = useRef({ state, onDrop });
  useEffect(() => {
    latest.current = { state, onDrop };
  });
  // Torn down mid-drag: listeners, ghost and body class go with it.
  useEffect(() => () => ending.current?.(), []);

  const begin = useCallback((event: PointerEvent<HTMLElement>, projectId: string, name: string) => {
    if (event.button !== 0 || !event.isPrimary) return;
    ending.current?.();

    const { pointerId } = event;
    const startX = event.clientX;
    const startY = event.clientY;
    let scene: DragScene | null = null;
    let ghost: HTMLElement | null = null;
    let shown: DragView | null = null;

    const show = (started: DragScene, label: HTMLElement, x: number, y: number) => {
      const target = targetAt(x, y);
      const verdict = dropVerdict(started, target);
      label.style.transform = `translate(${x + GHOST_OFFSET_PX}px, ${y + GHOST_OFFSET_PX}px)`;
      label.classList.toggle("invalid", verdict.kind === "invalid");
      if (shown && sameTarget(shown.target, target) && shown.verdict.kind === verdict.kind) return;
      shown = { projectId, target, verdict };
      setView(shown);
    };
    const onMove = (move: globalThis.PointerEvent) => {
      if (move.pointerId !== pointerId) return;
      if (scene === null || ghost === null) {
        if (Math.hypot(move.clientX - startX, move.clientY - startY) < THRESHOLD_PX) return;
        scene = dragScene(latest.current.state, projectId);
        ghost = makeGhost(name);
        document.body.classList.add(DRAGGING_CLASS);
        window.getSelection()?.removeAllRanges();
      }
      move.preventDefault();
      show(scene, ghost, move.clientX, move.clientY);
    };
    const onUp = (up: globalThis.PointerEvent) => {
      if (up.pointerId !== pointerId) return;
      const started = scene;
      end();
      if (started === null) return;
      swallowNextClick();
      const verdict = dropVerdict(started, targetAt(up.clientX, up.clientY));
      if (verdict.kind === "move") {
        latest.current.onDrop(projectId, verdict.parentId, verdict.beforeId);
      }
    };
    const onCancel = (cancelled: globalThis.PointerEvent) => {
      if (cancelled.pointerId === pointerId) end();
    };
    const onKey = (key: KeyboardEvent) => {
      if (key.key !== "Escape" || scene === null) return;
      key.preventDefault();
      key.stopImmediatePropagation();
      end();
    };
    function end() {
      document.removeEventListener("pointermove", onMove);
      document.removeEventListener("pointerup", onUp);
      document.removeEventListener("pointercancel", onCancel);
      window.removeEventListener("keydown", onKey, { capture: true });
      window.removeEventListener("blur", end);
      document.body.classList.remove(DRAGGING_CLASS);
      ghost?.remove();
      if (ending.current === end) ending.current = null;
      if (scene !== null) setView(null);
    }
    document.addEventListener("pointermove", onMove);
    document.addEventListener("pointerup", onUp);
    document.addEventListener("pointercancel", onCancel);
    window.addEventListener("keydown", onKey, { capture: true });
    window.addEventListener("blur", end);
    ending.current = end;
  }, []);

  return { drag: view, begin };
}
