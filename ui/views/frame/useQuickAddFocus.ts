// "Add task" and its key: into the shown view's own way of adding a task, or
// to the Inbox's quick-add field once the Inbox is drawn.
import { useEffect, useRef } from "react";
import type { PagesControl } from "../notes/pagesContext";
import { INBOX, type View } from "./navigation";

export function useQuickAddFocus(effective: View, goTo: (view: View) => void) {
  const quickAddRef = useRef<HTMLInputElement>(null);
  const viewAddRef = useRef<(() => void) | null>(null);
  const pagesRef = useRef<PagesControl | null>(null);
  /** Set when the quick-add field should take the focus once the Inbox is shown. */
  const focusSoon = useRef(false);

  useEffect(() => {
    if (!focusSoon.current || !quickAddRef.current) return;
    focusSoon.current = false;
    quickAddRef.current.focus();
  });

  const focusQuickAdd = () => {
    if (effective.kind === "project" && !quickAddRef.current) {
      // The Notes tab is shown: back to the tasks, then into their card.
      pagesRef.current?.chooseTab(effective.id, "tasks", () => quickAddRef.current?.focus());
      return;
    }
    if (effective.kind === "inbox" || effective.kind === "project") {
      quickAddRef.current?.focus();
      return;
    }
    if (effective.kind === "today" || effective.kind === "upcoming") {
      viewAddRef.current?.();
      return;
    }
    focusSoon.current = true;
    goTo(INBOX);
  };

  return { quickAddRef, viewAddRef, pagesRef, focusQuickAdd };
}
