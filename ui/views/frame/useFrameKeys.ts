// The window's keys: a view's own key actions first, then the frame's table.
// A chord's first key ("g" of "g i") waits a moment for its second.
import { useEffect, type RefObject } from "react";
import type { Platform } from "../../core/platform";
import type { OverlayRegistry } from "../controls/overlays";
import {
  FRAME_KEY_ACTIONS,
  startsChord,
  type FrameKeyTarget,
  type JumpView,
} from "../keys/frameKeys";
import { matchKeyAction, type KeyActionRegistry } from "../keys/keyActions";
import { DRAGGING_CLASSES, isControl, isTyping } from "../keys/keyPress";
import type { ListContent } from "../tasks/listContent";
import type { RowHandlers } from "../tasks/rowHandlers";
import { stepTextSize } from "../theme/textSize";

/** What the keys act on, as of the latest render. */
export interface FrameKeyState {
  content: ListContent;
  selection: number;
  handlers: RowHandlers;
  editorOpen: boolean;
  step(direction: -1 | 1): void;
  focusQuickAdd(): void;
  select(index: number): void;
  closeEditor(): void;
  undo(): void;
  openSearch(): void;
  openShortcuts(): void;
  go(view: JumpView): void;
}

/** How long the second key of a chord may take. */
const CHORD_MS = 1500;
const MODIFIERS = new Set(["Shift", "Control", "Alt", "Meta"]);

/** The row the selection points at, kept inside the list. */
function selectedRow({ content, selection }: FrameKeyState) {
  const list = content.visible;
  return list[Math.min(selection, list.length - 1)];
}

export function useFrameKeys(
  platform: Platform,
  overlays: OverlayRegistry,
  keyActions: KeyActionRegistry,
  latest: RefObject<FrameKeyState>,
): void {
  useEffect(() => {
    const target: FrameKeyTarget = {
      closeNewest: (kind) => overlays.closeNewest(kind),
      closeEditor: () => latest.current.closeEditor(),
      blur: () => (document.activeElement as HTMLElement | null)?.blur?.(),
      stepTextSize,
      stepHistory: (direction) => latest.current.step(direction),
      focusQuickAdd: () => latest.current.focusQuickAdd(),
      select: (index) => latest.current.select(index),
      openSelected: () => {
        const row = selectedRow(latest.current);
        if (row) latest.current.handlers.onOpen(row.id);
      },
      completeSelected: () => {
        const row = selectedRow(latest.current);
        if (row) latest.current.handlers.onComplete(row.id);
      },
      undo: () => latest.current.undo(),
      openSearch: () => latest.current.openSearch(),
      openShortcuts: () => latest.current.openShortcuts(),
      go: (view) => latest.current.go(view),
    };
    let chord: { key: string; at: number } | null = null;
    const onKey = (event: KeyboardEvent) => {
      if (MODIFIERS.has(event.key)) return;
      const now = latest.current;
      const prefix = chord !== null && event.timeStamp - chord.at < CHORD_MS ? chord.key : null;
      chord = null;
      const context = {
        platform,
        pickerOpen: overlays.isOpen("picker"),
        menuOpen: overlays.isOpen("menu"),
        confirmOpen: overlays.isOpen("confirm"),
        dialogOpen: overlays.isOpen("dialog"),
        editorOpen: now.editorOpen,
        dragging: DRAGGING_CLASSES.some((name) => document.body.classList.contains(name)),
        typing: isTyping(document.activeElement),
        controlFocused: isControl(document.activeElement),
        listLength: now.content.visible.length,
        selection: now.selection,
        prefix,
      };
      const fromView = keyActions.match(event, context);
      const fromFrame = fromView ? null : matchKeyAction(FRAME_KEY_ACTIONS, event, context);
      if (!fromView && !fromFrame) {
        if (startsChord(FRAME_KEY_ACTIONS, event, context)) {
          chord = { key: event.key, at: event.timeStamp };
          event.preventDefault();
        }
        return;
      }
      event.preventDefault();
      if (fromView) fromView();
      else fromFrame?.action.run(target, fromFrame.value);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [platform, overlays, keyActions, latest]);
}
