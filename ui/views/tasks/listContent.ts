// What a list view shows and is given; the frame works out the content for
// each view.
import type { Section, Task } from "../../domain/entities";
import type { RowHandlers } from "./rowHandlers";

export interface SectionContent {
  section: Section;
  tasks: Task[];
  collapsed: boolean;
}

export interface ListContent {
  /** Open tasks outside any section (all of them in views without sections). */
  unsectioned: Task[];
  sections: SectionContent[];
  /** Screen order, without the tasks of collapsed sections. */
  visible: Task[];
  /** The number in the header: every open task of the view. */
  openCount: number;
  /** Null for views without a completed group. */
  completed: Task[] | null;
}

/** What every list view is given. */
/** What the frame hands a task list; the list reads the state from the store itself. */
export interface ListViewProps {
  content: ListContent;
  selection: number;
  handlers: RowHandlers;
}

/** The selection within the visible tasks; -1 when there are none. */
export function clampedSelection(content: ListContent, selection: number): number {
  return content.visible.length === 0 ? -1 : Math.min(selection, content.visible.length - 1);
}
