// What the main area lists for a view: its groups of open tasks, the visible
// list that the keyboard moves through, and its completed tasks.
import type { DateKey } from "../../dates/types";
import type { Section, State, Task } from "../../domain/entities";
import {
  completedTasks,
  inboxTasks,
  projectBoard,
  tasksDueAfter,
  tasksDueBy,
  todayGroups,
} from "../../domain/tasks";
import type { View } from "../frame/navigation";
import type { RowHandlers } from "./TaskRows";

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
export interface ListViewProps {
  content: ListContent;
  state: State;
  today: DateKey;
  ready: boolean;
  selection: number;
  handlers: RowHandlers;
}

/** The selection within the visible tasks; -1 when there are none. */
export function clampedSelection(content: ListContent, selection: number): number {
  return content.visible.length === 0 ? -1 : Math.min(selection, content.visible.length - 1);
}

function flatList(tasks: Task[]): ListContent {
  return {
    unsectioned: tasks,
    sections: [],
    visible: tasks,
    openCount: tasks.length,
    completed: null,
  };
}

export function viewContent(
  view: View,
  state: State,
  today: DateKey,
  collapsedSections: ReadonlySet<string>,
): ListContent {
  switch (view.kind) {
    case "inbox": {
      const open = inboxTasks(state);
      return { ...flatList(open), completed: completedTasks(state, null) };
    }
    case "project": {
      const board = projectBoard(state, view.id);
      const sections = board.sections.map(({ section, tasks }) => ({
        section,
        tasks,
        collapsed: collapsedSections.has(section.id),
      }));
      const shown = sections.filter((entry) => !entry.collapsed).flatMap((entry) => entry.tasks);
      return {
        unsectioned: board.unsectioned,
        sections,
        visible: [...board.unsectioned, ...shown],
        openCount:
          board.unsectioned.length + sections.reduce((n, entry) => n + entry.tasks.length, 0),
        completed: completedTasks(state, view.id),
      };
    }
    case "today": {
      const groups = todayGroups(state, today);
      return flatList([...groups.overdue, ...groups.allDay, ...groups.timeBlocked]);
    }
    case "upcoming": {
      const dueToday = tasksDueBy(state, today).filter((task) => task.due?.date === today);
      return flatList([...dueToday, ...tasksDueAfter(state, today)]);
    }
    case "page":
      return flatList([]);
  }
}

export interface ViewCounts {
  inbox: number;
  today: number;
  upcoming: number;
}

export function viewCounts(state: State, today: DateKey): ViewCounts {
  return {
    inbox: inboxTasks(state).length,
    today: tasksDueBy(state, today).length,
    upcoming: tasksDueAfter(state, today).length,
  };
}
