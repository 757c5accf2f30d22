// Views, their validity, and the back/forward history of the main area.
import type { State } from "../../domain/entities";
import { isPageDead } from "../../domain/pageHierarchy";
import { isProjectArchived, isProjectGone } from "../../domain/projectHierarchy";

export type View =
  | { kind: "inbox" }
  | { kind: "today" }
  | { kind: "upcoming" }
  | { kind: "project"; id: string }
  | { kind: "page"; id: string };

export const START_VIEW: View = { kind: "today" };
export const INBOX: View = { kind: "inbox" };

export function sameView(a: View, b: View): boolean {
  if (a.kind !== b.kind) return false;
  return !("id" in a) || ("id" in b && a.id === b.id);
}

export function isValidView(view: View, state: State): boolean {
  if (view.kind === "project") {
    return (
      state.projects.has(view.id) &&
      !isProjectGone(state, view.id) &&
      !isProjectArchived(state, view.id)
    );
  }
  if (view.kind === "page") return state.pages.has(view.id) && !isPageDead(state, view.id);
  return true;
}

/** An invalid current view shows the Inbox, and comes back once it is valid again. */
export function effectiveView(view: View, state: State): View {
  return isValidView(view, state) ? view : INBOX;
}

export interface History {
  stack: View[];
  index: number;
}

export const START_HISTORY: History = { stack: [START_VIEW], index: 0 };

export function currentView(history: History): View {
  return history.stack[history.index];
}

/** A new view drops the forward entries; the current view again adds nothing. */
export function pushView(history: History, view: View): History {
  if (sameView(view, currentView(history))) return history;
  const stack = [...history.stack.slice(0, history.index + 1), view];
  return { stack, index: stack.length - 1 };
}

/** The index of the nearest valid entry in that direction, or null. */
export function stepTarget(history: History, step: -1 | 1, state: State): number | null {
  for (let at = history.index + step; at >= 0 && at < history.stack.length; at += step) {
    if (isValidView(history.stack[at], state)) return at;
  }
  return null;
}
