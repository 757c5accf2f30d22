// What the quick-add card holds between keystrokes; it outlives view changes.
// Each view's entry lives in a slot outside React, which only the card reads,
// so a key redraws the card and not the frame around it.
import type { DueValue } from "../../dates/types";
import type { State } from "../../domain/entities";
import { isProjectArchived, isProjectGone } from "../../domain/projectHierarchy";
import type { QuickAddOverrides } from "../../app/quickAddTask";

export interface QuickAddEntry {
  text: string;
  due: DueValue | null;
  priority: 1 | 2 | 3 | null;
  /** A project id, null for the Inbox, undefined when nothing was chosen. */
  projectId: string | null | undefined;
  /** Whether the description editor is open; closing it empties the description. */
  descriptionOpen: boolean;
  /** Markdown, as the description editor last reported it. */
  description: string;
}

export const EMPTY_ENTRY: QuickAddEntry = {
  text: "",
  due: null,
  priority: null,
  projectId: undefined,
  descriptionOpen: false,
  description: "",
};

/** One view's entry: read and changed by the card, kept while other views show. */
export interface EntrySlot {
  get(): QuickAddEntry;
  change(change: (entry: QuickAddEntry) => QuickAddEntry): void;
  subscribe(listener: () => void): () => void;
}

function entrySlot(): EntrySlot {
  let entry = EMPTY_ENTRY;
  const listeners = new Set<() => void>();
  return {
    get: () => entry,
    change: (change) => {
      const next = change(entry);
      if (next === entry) return;
      entry = next;
      for (const listener of listeners) listener();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The entries of all views, one slot per key naming a view; a slot is the same object for life. */
export class QuickAddEntries {
  readonly #slots = new Map<string, EntrySlot>();

  slot(key: string): EntrySlot {
    let slot = this.#slots.get(key);
    if (slot === undefined) {
      slot = entrySlot();
      this.#slots.set(key, slot);
    }
    return slot;
  }
}

export function isActiveProject(state: State, id: string): boolean {
  return state.projects.has(id) && !isProjectGone(state, id) && !isProjectArchived(state, id);
}

/** A chosen project that is no longer active counts as unset. */
export function chosenProject(entry: QuickAddEntry, state: State): string | null | undefined {
  const { projectId } = entry;
  if (projectId === undefined || projectId === null) return projectId;
  return isActiveProject(state, projectId) ? projectId : undefined;
}

export function entryOverrides(entry: QuickAddEntry, state: State): QuickAddOverrides {
  const overrides: QuickAddOverrides = {};
  if (entry.priority !== null) overrides.priority = entry.priority;
  const project = chosenProject(entry, state);
  if (project !== undefined) overrides.projectId = project;
  return overrides;
}
