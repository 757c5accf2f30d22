// Writing tasks: adding, completing (a recurring task moves on instead), editing, deleting.
import { isValidRecurrence, nextDue } from "../dates";
import { isRealDate, splitDateKey } from "../dates/days";
import type { DateKey, DueValue } from "../dates/types";
import type { Priority } from "./entities";
import { write, type OperationContext } from "./operationContext";
import {
  checkDue,
  checkTaskDescription,
  requireActiveProject,
  requireSectionInProject,
  requireTask,
  requireText,
} from "./operationChecks";

export interface NewTask {
  title: string;
  projectId: string | null;
  /** Written as given: callers pass the quick-add result. */
  priority: Priority;
  due: DueValue | null;
  sectionId?: string | null;
  description?: string;
}

/** Absent fields are left alone; null is a value. */
export interface TaskPatch {
  title?: string;
  projectId?: string | null;
  sectionId?: string | null;
  priority?: number;
  due?: DueValue | null;
  description?: string;
}

const TITLE_REQUIRED = "Task title is required";
const DATE_KEY_FORM = /^\d{4}-\d{2}-\d{2}$/;

function isRealDateKey(value: unknown): value is DateKey {
  return typeof value === "string" && DATE_KEY_FORM.test(value) && isRealDate(splitDateKey(value));
}

function isPriority(value: unknown): value is Priority {
  return Number.isInteger(value) && (value as number) >= 1 && (value as number) <= 4;
}

export async function addTask(context: OperationContext, input: NewTask): Promise<string> {
  const title = requireText(input.title, TITLE_REQUIRED);
  const description =
    input.description === undefined ? "" : checkTaskDescription(input.description);
  const sectionId = input.sectionId ?? null;
  checkDue(input.due);
  const state = await context.state();
  if (input.projectId !== null) requireActiveProject(state, input.projectId);
  if (sectionId !== null) requireSectionInProject(state, sectionId, input.projectId);

  const id = context.newId();
  const batch = context
    .batch()
    .set("task", id, "title", title)
    .set("task", id, "projectId", input.projectId)
    .set("task", id, "priority", input.priority)
    .set("task", id, "due", input.due)
    .set("task", id, "completedAt", null)
    .set("task", id, "createdAt", context.timestamp())
    .set("task", id, "deleted", false);
  if (sectionId !== null) batch.set("task", id, "sectionId", sectionId);
  if (description !== "") batch.set("task", id, "description", description);
  await write(context, batch);
  return id;
}

export async function completeTask(
  context: OperationContext,
  id: string,
  today: DateKey,
): Promise<void> {
  if (!isRealDateKey(today)) throw new Error(`Invalid date: ${today}`);
  const task = requireTask(await context.state(), id);
  const batch = context.batch();
  const rule = task.due?.recurrence;
  // A recurring task is never marked complete: its due date moves on.
  if (task.due && rule && isValidRecurrence(rule)) {
    batch.set("task", id, "due", nextDue(task.due, today));
  } else {
    batch.set("task", id, "completedAt", context.timestamp());
  }
  await write(context, batch);
}

export async function uncompleteTask(context: OperationContext, id: string): Promise<void> {
  const task = requireTask(await context.state(), id);
  const batch = context.batch();
  if (task.completedAt !== null) batch.set("task", id, "completedAt", null);
  await write(context, batch);
}

/** Writes every field of the patch without comparing; even an empty patch is appended. */
export async function editTask(
  context: OperationContext,
  id: string,
  patch: TaskPatch,
): Promise<void> {
  const state = await context.state();
  const task = requireTask(state, id);
  const title = patch.title === undefined ? undefined : requireText(patch.title, TITLE_REQUIRED);
  const description =
    patch.description === undefined ? undefined : checkTaskDescription(patch.description);
  if (patch.priority !== undefined && !isPriority(patch.priority)) {
    throw new Error(`Invalid priority: ${patch.priority}`);
  }
  if (patch.due !== undefined) checkDue(patch.due);
  // A task in a project that is not there would show in no list at all.
  const { projectId } = patch;
  if (projectId !== undefined && projectId !== null && projectId !== task.projectId) {
    requireActiveProject(state, projectId);
  }
  let sectionId = patch.sectionId;
  // A section belongs to one project: moving the task leaves it unsectioned.
  if (
    patch.projectId !== undefined &&
    patch.projectId !== task.projectId &&
    sectionId === undefined
  ) {
    sectionId = null;
  }
  if (patch.sectionId !== undefined && patch.sectionId !== null) {
    const projectId = patch.projectId === undefined ? task.projectId : patch.projectId;
    requireSectionInProject(state, patch.sectionId, projectId);
  }

  const batch = context.batch();
  if (title !== undefined) batch.set("task", id, "title", title);
  if (patch.projectId !== undefined) batch.set("task", id, "projectId", patch.projectId);
  if (sectionId !== undefined) batch.set("task", id, "sectionId", sectionId);
  if (patch.priority !== undefined) batch.set("task", id, "priority", patch.priority);
  if (patch.due !== undefined) batch.set("task", id, "due", patch.due);
  if (description !== undefined) batch.set("task", id, "description", description);
  await context.append(batch.changes);
}

export async function deleteTask(context: OperationContext, id: string): Promise<void> {
  requireTask(await context.state(), id);
  await write(context, context.batch().set("task", id, "deleted", true));
}
