// The checks that several operations share, with the messages the user sees.
// Ids are shown as they were passed in.
import { trimText } from "../core/text";
import { isProjectColorKey } from "./colors";
import { dueValueProblem } from "./dueValue";
import type { Page, Project, Section, State, Task } from "./entities";
import { TASK_DESCRIPTION_MAX } from "./entities";
import { isPageDead } from "./pageHierarchy";
import { projectLookup } from "./projectHierarchy";

/** Deleted tasks pass: they can still be written to. */
export function requireTask(state: State, id: string): Task {
  const task = state.tasks.get(id);
  if (!task) throw new Error(`Unknown task: ${id}`);
  return task;
}

/** Deleted sections pass. */
export function requireSection(state: State, id: string): Section {
  const section = state.sections.get(id);
  if (!section) throw new Error(`Unknown section: ${id}`);
  return section;
}

/** A section with no project never fits. */
export function requireSectionInProject(
  state: State,
  sectionId: string,
  projectId: string | null,
): Section {
  const section = state.sections.get(sectionId);
  if (!section || section.deleted || projectId === null || section.projectId !== projectId) {
    throw new Error(`Unknown section: ${sectionId}`);
  }
  return section;
}

/** In any state, deleted included. */
export function requireProject(state: State, id: string): Project {
  const project = state.projects.get(id);
  if (!project) throw new Error(`Unknown project: ${id}`);
  return project;
}

/** Not gone by ancestry; archived passes. */
export function requireLiveProject(state: State, id: string): Project {
  const project = state.projects.get(id);
  if (!project || projectLookup(state).isGone(id)) throw new Error(`Unknown project: ${id}`);
  return project;
}

/** Neither gone nor archived by ancestry. */
export function requireActiveProject(state: State, id: string): Project {
  const project = state.projects.get(id);
  const lookup = projectLookup(state);
  if (!project || lookup.isGone(id) || lookup.isArchived(id)) {
    throw new Error(`Unknown project: ${id}`);
  }
  return project;
}

/** In any state, deleted included. */
export function requirePage(state: State, id: string): Page {
  const page = state.pages.get(id);
  if (!page) throw new Error(`Unknown page: ${id}`);
  return page;
}

export function requireLivePage(state: State, id: string): Page {
  const page = state.pages.get(id);
  if (!page || isPageDead(state, id)) throw new Error(`Unknown page: ${id}`);
  return page;
}

export function checkColor(color: string | null): string | null {
  if (color !== null && !isProjectColorKey(color)) throw new Error(`Unknown colour: ${color}`);
  return color;
}

/** The trimmed text. */
export function checkDescription(value: unknown, limit: number): string {
  if (typeof value !== "string") throw new Error("Description must be text");
  const description = trimText(value);
  if (description.length > limit) throw new Error(`Description is at most ${limit} characters`);
  return description;
}

export function checkTaskDescription(value: unknown): string {
  return checkDescription(value, TASK_DESCRIPTION_MAX);
}

/** The trimmed text, which must not be empty. */
export function requireText(value: unknown, message: string): string {
  const text = typeof value === "string" ? trimText(value) : "";
  if (text === "") throw new Error(message);
  return text;
}

/** A due value the reader accepts; anything else would be written and then ignored. */
export function checkDue<T>(due: T): T {
  const problem = dueValueProblem(due);
  if (problem !== null) throw new Error(problem);
  return due;
}
