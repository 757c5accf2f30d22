// The frame's own keys: closing what is open, text size, history, undo,
// search, the keyboard sheet, the jumps to the fixed views, and the list keys
// of the view that shows. Pure: the frame supplies what is open and
// focused, and a target that carries each action out.
import { isCommandKey, type Platform } from "../../core/platform";
import type { TextSizeStep } from "../theme/textSize";
import { keyAction, matchKeyAction, type KeyAction } from "./keyActions";
import { isBlocked, isPlainKey, type KeyContext, type KeyPress } from "./keyPress";

export interface ShortcutContext extends KeyContext {
  listLength: number;
  selection: number;
  /** A button, link or other focusable control has the focus: Enter is its own. */
  controlFocused?: boolean;
}

/** What the frame does for its keys. */
export interface FrameKeyTarget {
  closeNewest(kind: "menu" | "confirm" | "dialog"): void;
  closeEditor(): void;
  blur(): void;
  stepTextSize(step: TextSizeStep): void;
  stepHistory(step: -1 | 1): void;
  focusQuickAdd(): void;
  select(index: number): void;
  /** The selected row of the shown list. */
  openSelected(): void;
  completeSelected(): void;
  undo(): void;
  openSearch(): void;
  openShortcuts(): void;
  go(view: JumpView): void;
}

/** The views that "g" and a letter jump to. */
export type JumpView = "inbox" | "today" | "upcoming";

/** The prefix key of the jumps. */
export const GO_PREFIX = "g";

type Close =
  | { type: "close-menu" }
  | { type: "close-confirm" }
  | { type: "close-dialog" }
  | { type: "close-editor" }
  | { type: "blur" };

function closeTarget(press: KeyPress, context: KeyContext): Close | null {
  if (press.key !== "Escape") return null;
  if (context.pickerOpen) return null;
  if (context.menuOpen) return { type: "close-menu" };
  if (context.confirmOpen) return { type: "close-confirm" };
  if (context.dialogOpen) return { type: "close-dialog" };
  if (press.defaultPrevented) return null;
  if (context.editorOpen) return { type: "close-editor" };
  return { type: "blur" };
}

function textSizeStep(press: KeyPress, platform: Platform): TextSizeStep | null {
  if (!isCommandKey(press, platform)) return null;
  if (press.key === "=" || press.key === "+") return "larger";
  if (press.key === "-" || press.key === "_") return "smaller";
  if (press.key === "0") return "reset";
  return null;
}

function historyStep(press: KeyPress, platform: Platform): -1 | 1 | null {
  const { key, metaKey, ctrlKey, altKey } = press;
  const bracket = key === "[" ? -1 : key === "]" ? 1 : null;
  if (platform === "mac") return metaKey && !ctrlKey && !altKey ? bracket : null;
  if (ctrlKey && !altKey && !metaKey) return bracket;
  if (altKey && !ctrlKey && !metaKey) {
    return key === "ArrowLeft" ? -1 : key === "ArrowRight" ? 1 : null;
  }
  return null;
}

/** The selected row, kept inside the list; null for an empty list. */
function selectedRow(context: ShortcutContext): number | null {
  if (context.listLength === 0) return null;
  return Math.min(context.selection, context.listLength - 1);
}

function listKey(keys: readonly string[], press: KeyPress, context: ShortcutContext) {
  return keys.includes(press.key) && isPlainKey(press, context) ? selectedRow(context) : null;
}

type FrameKeyAction = KeyAction<FrameKeyTarget, ShortcutContext>;

/** Nothing open takes the press: no dialog, picker, menu, confirmation or drag. */
function isFree(context: KeyContext): boolean {
  return (
    !context.dragging &&
    !context.dialogOpen &&
    !context.pickerOpen &&
    !context.menuOpen &&
    !context.confirmOpen &&
    !context.editorOpen
  );
}

function commandLetter(press: KeyPress, context: KeyContext, letter: string): boolean {
  // With Shift the key is the capital, which is not this action's (Ctrl+Shift+Z is redo).
  return isCommandKey(press, context.platform) && press.key === letter;
}

function jump(letter: string, view: JumpView, label: string): FrameKeyAction {
  return keyAction({
    id: `go-${view}`,
    keys: `${GO_PREFIX} ${letter}`,
    prefix: GO_PREFIX,
    label,
    match: (press, context) =>
      press.key === letter && isPlainKey(press, context) ? { type: "go" as const, view } : null,
    run: (target, { view: jumpTo }) => target.go(jumpTo),
  });
}

/** In the order they are tried. */
export const FRAME_KEY_ACTIONS: readonly FrameKeyAction[] = [
  keyAction({
    id: "close",
    keys: "Esc",
    label: "close",
    match: closeTarget,
    run: (target, close: Close) => {
      if (close.type === "close-menu") target.closeNewest("menu");
      else if (close.type === "close-confirm") target.closeNewest("confirm");
      else if (close.type === "close-dialog") target.closeNewest("dialog");
      else if (close.type === "close-editor") target.closeEditor();
      else target.blur();
    },
  }),
  keyAction({
    id: "text-size",
    keys: "Ctrl/⌘ = − 0",
    label: "text size",
    match: (press, context) => {
      const step = context.dragging ? null : textSizeStep(press, context.platform);
      return step === null ? null : { type: "text-size" as const, step };
    },
    run: (target, { step }) => target.stepTextSize(step),
  }),
  keyAction({
    id: "history",
    keys: "Ctrl/⌘ [ ]",
    label: "back/forward",
    match: (press, context) => {
      if (context.dragging || isBlocked(context)) return null;
      const step = historyStep(press, context.platform);
      return step === null ? null : { type: "history" as const, step };
    },
    run: (target, { step }) => target.stepHistory(step),
  }),
  keyAction({
    id: "focus-quick-add",
    keys: "q",
    label: "add",
    match: (press, context) =>
      press.key === "q" && isPlainKey(press, context) ? { type: "focus-quick-add" as const } : null,
    run: (target) => target.focusQuickAdd(),
  }),
  keyAction({
    id: "select",
    keys: "j/k",
    label: "move",
    match: (press, context: ShortcutContext) => {
      const down = listKey(["j", "ArrowDown"], press, context);
      if (down !== null) {
        return { type: "select" as const, index: Math.min(down + 1, context.listLength - 1) };
      }
      const up = listKey(["k", "ArrowUp"], press, context);
      return up === null ? null : { type: "select" as const, index: Math.max(up - 1, 0) };
    },
    run: (target, { index }) => target.select(index),
  }),
  keyAction({
    id: "edit",
    keys: "e",
    label: "edit",
    match: (press, context: ShortcutContext) =>
      listKey(context.controlFocused ? ["e"] : ["e", "Enter"], press, context) === null
        ? null
        : { type: "edit" as const },
    run: (target) => target.openSelected(),
  }),
  keyAction({
    id: "complete",
    keys: "x",
    label: "complete",
    match: (press, context: ShortcutContext) =>
      listKey(["x"], press, context) === null ? null : { type: "complete" as const },
    run: (target) => target.completeSelected(),
  }),
  keyAction({
    id: "undo",
    keys: "Ctrl/⌘ Z",
    label: "undo",
    // Inside a text field the field's own undo answers.
    match: (press, context) =>
      commandLetter(press, context, "z") && !isBlocked(context) ? { type: "undo" as const } : null,
    run: (target) => target.undo(),
  }),
  keyAction({
    id: "search",
    keys: "Ctrl/⌘ K",
    label: "search",
    match: (press, context) =>
      commandLetter(press, context, "k") && isFree(context) ? { type: "search" as const } : null,
    run: (target) => target.openSearch(),
  }),
  keyAction({
    id: "shortcuts",
    keys: "?",
    label: "keyboard shortcuts",
    match: (press, context) =>
      press.key === "?" && isPlainKey(press, context) ? { type: "shortcuts" as const } : null,
    run: (target) => target.openShortcuts(),
  }),
  jump("i", "inbox", "go to Inbox"),
  jump("t", "today", "go to Today"),
  jump("u", "upcoming", "go to Upcoming"),
];

/** True when the press starts a chord of the table, as "g" before "g i". */
export function startsChord(
  table: readonly KeyAction<unknown, ShortcutContext>[],
  press: KeyPress,
  context: ShortcutContext,
): boolean {
  return (
    !press.repeat &&
    isPlainKey(press, context) &&
    table.some((action) => action.prefix === press.key)
  );
}

/** The frame action a press means, as `{ type, ...value }`, or null. */
export function shortcutFor(press: KeyPress, context: ShortcutContext) {
  return (matchKeyAction(FRAME_KEY_ACTIONS, press, context)?.value ?? null) as {
    type: string;
  } | null;
}

/** The actions by id, for hint lines. */
export function frameKeyAction(id: string): FrameKeyAction {
  const action = FRAME_KEY_ACTIONS.find((candidate) => candidate.id === id);
  if (!action) throw new Error(`No key action "${id}"`);
  return action;
}
