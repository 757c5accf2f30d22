// What the quick-add card holds between keystrokes; it outlives view changes.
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
