// What a key press at window level means. Pure: the frame supplies what is
// open and focused, and carries out the answer.
import type { TextSizeStep } from "../theme/textSize";
import type { Platform } from "./platform";

export interface KeyPress {
  key: string;
  repeat: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  /** Already handled by an earlier handler. */
  defaultPrevented: boolean;
}

export interface ShortcutContext {
  platform: Platform;
  /** A date picker, a chip menu or an add popover: each closes itself. */
  pickerOpen: boolean;
  menuOpen: boolean;
  confirmOpen: boolean;
  dialogOpen: boolean;
  editorOpen: boolean;
  dragging: boolean;
  typing: boolean;
  listLength: number;
  selection: number;
}

export type ShortcutAction =
  | { type: "close-menu" }
  | { type: "close-confirm" }
  | { type: "close-dialog" }
  | { type: "close-editor" }
  | { type: "blur" }
  | { type: "text-size"; step: TextSizeStep }
  | { type: "history"; step: -1 | 1 }
  | { type: "focus-quick-add" }
  | { type: "select"; index: number }
  | { type: "edit" }
  | { type: "complete" };

export const DRAGGING_CLASSES = ["timeline-dragging", "project-dragging", "sidebar-resizing"];

function escapeAction(press: KeyPress, context: ShortcutContext): ShortcutAction | null {
  if (context.pickerOpen) return null;
  if (context.menuOpen) return { type: "close-menu" };
  if (context.confirmOpen) return { type: "close-confirm" };
  if (context.dialogOpen) return { type: "close-dialog" };
  if (press.defaultPrevented) return null;
  if (context.editorOpen) return { type: "close-editor" };
  return { type: "blur" };
}

function textSizeStep(press: KeyPress, platform: Platform): TextSizeStep | null {
  if (press.altKey) return null;
  const command =
    platform === "mac" ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
  if (!command) return null;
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

export function shortcutFor(press: KeyPress, context: ShortcutContext): ShortcutAction | null {
  if (press.repeat) return null;
  if (press.key === "Escape") return escapeAction(press, context);
  if (context.dragging) return null;

  const size = textSizeStep(press, context.platform);
  if (size !== null) return { type: "text-size", step: size };

  const blocked =
    context.typing ||
    context.dialogOpen ||
    context.pickerOpen ||
    context.menuOpen ||
    context.confirmOpen ||
    context.editorOpen;
  const step = historyStep(press, context.platform);
  if (step !== null) return blocked ? null : { type: "history", step };
  if (press.metaKey || press.ctrlKey || press.altKey || blocked) return null;

  if (press.key === "q") return { type: "focus-quick-add" };
  if (context.listLength === 0) return null;
  const selected = Math.min(context.selection, context.listLength - 1);
  switch (press.key) {
    case "j":
    case "ArrowDown":
      return { type: "select", index: Math.min(selected + 1, context.listLength - 1) };
    case "k":
    case "ArrowUp":
      return { type: "select", index: Math.max(selected - 1, 0) };
    case "e":
      return { type: "edit" };
    case "x":
      return { type: "complete" };
    default:
      return null;
  }
}

/** Typing: a text control, an editable element, or anything inside "data-no-shortcuts". */
export function isTyping(element: Element | null): boolean {
  if (!element) return false;
  if (element.closest("[data-no-shortcuts]")) return true;
  const tag = element.tagName;
  return (
    tag === "INPUT" ||
    tag === "TEXTAREA" ||
    tag === "SELECT" ||
    (element as HTMLElement).isContentEditable === true
  );
}
