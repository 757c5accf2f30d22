// What the main area lists for each view: its groups of open tasks, the
// visible list that the keyboard moves through, and its completed tasks.
import type { DateKey } from "../../dates/types";
import type { State, Task } from "../../domain/entities";
import {
  completedTasks,
  projectBoard,
  tasksDueAfter,
  tasksDueBy,
  todayGroups,
} from "../../domain/tasks";
import { followedTasks, isOpenTask } from "../../app/followedTasks";
import { compareText } from "../../domain/collation";
import type { ListContent } from "../tasks/listContent";
import type { View } from "./navigation";

// The Inbox and the counts follow each change instead of sorting every task again.
const inboxTasks = followedTasks(
  (task, lookup) => task.projectId === null && isOpenTask(task, lookup),
);
const inboxCompleted = followedTasks(
  (task) => !task.deleted && task.completedAt !== null && task.projectId === null,
  // Newest completion first.
  (a, b) => compareText(b.completedAt ?? "", a.completedAt ?? "") || compareText(a.id, b.id),
);
const dueTasks = (onDay: (date: DateKey, today: DateKey) => boolean) =>
  followedTasks(
    (task, lookup, today) =>
      isOpenTask(task, lookup) &&
      task.due !== null &&
      onDay(task.due.date, today) &&
      (task.projectId === null || !lookup.isArchived(task.projectId)),
  );
const dueByToday = dueTasks((date, today) => date <= today);
const dueAfterToday = dueTasks((date, today) => date > today);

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
      const open = inboxTasks(state, today);
      return { ...flatList(open), completed: inboxCompleted(state, today) };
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
    inbox: inboxTasks(state, today).length,
    today: dueByToday(state, today).length,
    upcoming: dueAfterToday(state, today).length,
  };
}
