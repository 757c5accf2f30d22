// The task selections of the views and their sort orders, and the sections of a project.
import { compareNames, compareText } from "./collation";
import type { Section, State, Task } from "./entities";
import {
  isProjectGone,
  projectDescendants,
  projectLookup,
  type ProjectLookup,
} from "./projectHierarchy";

export interface TodayGroups {
  overdue: Task[];
  allDay: Task[];
  timeBlocked: Task[];
}

export interface ProjectBoard {
  unsectioned: Task[];
  sections: { section: Section; tasks: Task[] }[];
}

/** Due tasks first, by date then time (all-day before timed), then creation, then id. */
export function compareTaskListOrder(a: Task, b: Task): number {
  if (a.due && b.due) {
    const byDue =
      compareText(a.due.date, b.due.date) || compareText(a.due.time ?? "", b.due.time ?? "");
    if (byDue) return byDue;
  } else if (a.due) {
    return -1;
  } else if (b.due) {
    return 1;
  }
  return compareText(a.createdAt, b.createdAt) || compareText(a.id, b.id);
}

const compareTitles = (a: Task, b: Task) =>
  compareNames(a.title, b.title) || compareText(a.id, b.id);

const compareTimes = (a: Task, b: Task) =>
  compareText(a.due?.time ?? "", b.due?.time ?? "") || compareTitles(a, b);

function compareTodayOrder(a: Task, b: Task): number {
  return compareText(a.due?.date ?? "", b.due?.date ?? "") || compareTimes(a, b);
}

/** Open tasks passing the test, unsorted; one project lookup for the whole pass. */
function selectOpen(state: State, test: (task: Task, lookup: ProjectLookup) => boolean): Task[] {
  const lookup = projectLookup(state);
  const selected: Task[] = [];
  for (const task of state.tasks.values()) {
    if (task.deleted || task.completedAt !== null) continue;
    if (task.projectId !== null && lookup.isGone(task.projectId)) continue;
    if (test(task, lookup)) selected.push(task);
  }
  return selected;
}

/** Not deleted, and with no project, a missing one, or one that is not gone. */
export function liveTasks(state: State): Task[] {
  const lookup = projectLookup(state);
  return [...state.tasks.values()].filter(
    (task) => !task.deleted && (task.projectId === null || !lookup.isGone(task.projectId)),
  );
}

export function openTasks(state: State, test: (task: Task) => boolean): Task[] {
  return selectOpen(state, test).sort(compareTaskListOrder);
}

export function inboxTasks(state: State): Task[] {
  return openTasks(state, (task) => task.projectId === null);
}

function dueTasksUnsorted(state: State, onDate: (date: string) => boolean): Task[] {
  return selectOpen(
    state,
    (task, lookup) =>
      task.due !== null &&
      onDate(task.due.date) &&
      (task.projectId === null || !lookup.isArchived(task.projectId)),
  );
}

function dueTasks(state: State, onDate: (date: string) => boolean): Task[] {
  return dueTasksUnsorted(state, onDate).sort(compareTaskListOrder);
}

export function tasksDueBy(state: State, date: string): Task[] {
  return dueTasks(state, (due) => due <= date);
}

export function tasksDueAfter(state: State, date: string): Task[] {
  return dueTasks(state, (due) => due > date);
}

/** Open tasks due on `from` or later, under their due dates, each day in list order. */
export function tasksDueByDay(state: State, from: string): Map<string, Task[]> {
  const byDay = new Map<string, Task[]>();
  for (const task of dueTasksUnsorted(state, (due) => due >= from)) {
    const date = task.due?.date ?? "";
    const day = byDay.get(date);
    if (day) day.push(task);
    else byDay.set(date, [task]);
  }
  for (const day of byDay.values()) day.sort(compareTaskListOrder);
  return byDay;
}

export function projectTasks(state: State, projectId: string): Task[] {
  return openTasks(state, (task) => task.projectId === projectId);
}

/** Newest completion first; null: the Inbox's. */
export function completedTasks(state: State, projectId: string | null): Task[] {
  const lookup = projectLookup(state);
  if (projectId !== null && (lookup.isGone(projectId) || lookup.isArchived(projectId))) return [];
  return [...state.tasks.values()]
    .filter((task) => !task.deleted && task.completedAt !== null && task.projectId === projectId)
    .sort(
      (a, b) => compareText(b.completedAt ?? "", a.completedAt ?? "") || compareText(a.id, b.id),
    );
}

/** Due by today, optionally only from a project and its visible sub-projects. */
export function todayGroups(
  state: State,
  today: string,
  projectFilter: string | null = null,
): TodayGroups {
  const allowed =
    projectFilter === null
      ? null
      : new Set([projectFilter, ...projectDescendants(state, projectFilter)]);
  const due = selectOpen(
    state,
    (task, lookup) =>
      task.due !== null &&
      task.due.date <= today &&
      (task.projectId === null || !lookup.isArchived(task.projectId)) &&
      (allowed === null || (task.projectId !== null && allowed.has(task.projectId))),
  );

  // Grouped first: each group then sorts only on what differs within it.
  const groups: TodayGroups = { overdue: [], allDay: [], timeBlocked: [] };
  for (const task of due) {
    if (task.due === null) continue;
    if (task.due.date < today) groups.overdue.push(task);
    else if (task.due.time === null) groups.allDay.push(task);
    else groups.timeBlocked.push(task);
  }
  groups.overdue.sort(compareTodayOrder);
  groups.allDay.sort(compareTitles);
  groups.timeBlocked.sort(compareTimes);
  return groups;
}

/** Empty for a gone project; else its live sections by creation, then id. */
export function projectSections(state: State, projectId: string): Section[] {
  if (isProjectGone(state, projectId)) return [];
  return [...state.sections.values()]
    .filter((section) => !section.deleted && section.projectId === projectId)
    .sort((a, b) => compareText(a.createdAt, b.createdAt) || compareText(a.id, b.id));
}

/** A task whose section is gone or elsewhere is listed as unsectioned. */
export function projectBoard(state: State, projectId: string): ProjectBoard {
  const sections = projectSections(state, projectId).map((section) => ({
    section,
    tasks: [] as Task[],
  }));
  const bySection = new Map(sections.map((entry) => [entry.section.id, entry.tasks]));
  const unsectioned: Task[] = [];
  for (const task of projectTasks(state, projectId)) {
    const list = task.sectionId === null ? undefined : bySection.get(task.sectionId);
    (list ?? unsectioned).push(task);
  }
  return { unsectioned, sections };
}
