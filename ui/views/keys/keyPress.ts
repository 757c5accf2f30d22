// What every key action reads: the press itself and what the window has open.
import type { Platform } from "../../core/platform";

export interface KeyPress {
  key: string;
  repeat: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  /** Already handled by an earlier handler. */
  defaultPrevented: boolean;
}

export interface KeyContext {
  platform: Platform;
  /** A date picker, a chip menu or an add popover: each closes itself. */
  pickerOpen: boolean;
  menuOpen: boolean;
  confirmOpen: boolean;
  dialogOpen: boolean;
  editorOpen: boolean;
  dragging: boolean;
  typing: boolean;
  /** The prefix key pressed just before, as "g" in "g i". */
  prefix?: string | null;
}

/** Classes on the body while a drag is under way; keys wait until it ends. */
export const DRAGGING_CLASSES = ["timeline-dragging", "project-dragging", "sidebar-resizing"];

/** Something that takes plain letters is open or focused. */
export function isBlocked(context: KeyContext): boolean {
  return (
    context.typing ||
    context.dialogOpen ||
    context.pickerOpen ||
    context.menuOpen ||
    context.confirmOpen ||
    context.editorOpen
  );
}

/** A letter with no modifier, while nothing takes letters and nothing is dragged. */
export function isPlainKey(press: KeyPress, context: KeyContext): boolean {
  return (
    !press.metaKey &&
    !press.ctrlKey &&
    !press.altKey &&
    !context.dragging &&
    !isBlocked(context) &&
    press.key !== "Escape"
  );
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

/** A focused button, link or other focusable control, which Enter activates. */
export function isControl(element: Element | null): boolean {
  if (!element || element === document.body) return false;
  return element.closest("button, a[href], select, [role='button'], [tabindex]") !== null;
}
