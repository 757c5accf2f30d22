// Keyboard focus helpers shared by dialogs and menus.
import type { KeyboardEvent as ReactKeyboardEvent } from "react";

/** Tab from the last element wraps to the first, Shift+Tab from the first to the last. */
export function trapTab(event: KeyboardEvent | ReactKeyboardEvent, elements: HTMLElement[]): void {
  if (event.key !== "Tab" || elements.length === 0) return;
  const first = elements[0];
  const last = elements[elements.length - 1];
  const active = document.activeElement;
  if (event.shiftKey && (active === first || !elements.includes(active as HTMLElement))) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (active === last || !elements.includes(active as HTMLElement))) {
    event.preventDefault();
    first.focus();
  }
}

/** Arrow, Home and End keys over a list of items, wrapping at the ends. */
export function cycleFocus(event: ReactKeyboardEvent, items: HTMLElement[]): boolean {
  if (items.length === 0) return false;
  const at = items.indexOf(document.activeElement as HTMLElement);
  let next: number;
  switch (event.key) {
    case "ArrowDown":
      next = at < 0 ? 0 : (at + 1) % items.length;
      break;
    case "ArrowUp":
      next = at < 0 ? items.length - 1 : (at - 1 + items.length) % items.length;
      break;
    case "Home":
      next = 0;
      break;
    case "End":
      next = items.length - 1;
      break;
    default:
      return false;
  }
  event.preventDefault();
  items[next].focus();
  return true;
}

export function elementsOf(root: HTMLElement | null, selector: string): HTMLElement[] {
  if (!root) return [];
  return [...root.querySelectorAll<HTMLElement>(selector)].filter(
    (element) => !element.hasAttribute("disabled"),
  );
}
