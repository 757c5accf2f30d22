import type { KeyboardEvent } from "react";

/** Enter on the item itself opens it; Enter on its check button is the button's own. */
export function enterOpens(open: () => void) {
  return (event: KeyboardEvent) => {
    if (event.key === "Enter" && event.target === event.currentTarget) {
      event.preventDefault();
      open();
    }
  };
}
