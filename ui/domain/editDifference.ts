// The patch that the task editor saves: only what the user actually changed.
import { trimText } from "../core/text";
import type { DueValue } from "../dates/types";
import type { Task } from "./entities";
import type { TaskPatch } from "./taskOperations";

export interface EditedTask {
  title: string;
  priority: number;
  projectId: string | null;
  description?: string;
  due: DueValue | null;
}

/** Identical, or objects of the same kind with deeply equal values; undefined keys don't count. */
function deepEqual(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const definedKeys = (value: object) =>
    Object.entries(value).filter(([, item]) => item !== undefined);
  const left = definedKeys(a);
  const right = new Map(definedKeys(b));
  if (left.length !== right.size) return false;
  return left.every(([key, item]) => right.has(key) && deepEqual(item, right.get(key)));
}

/** An empty, null or absent end time means the same: none. */
function withoutEmptyEnd(due: DueValue | null): unknown {
  if (due === null || typeof due !== "object") return due;
  const { endTime, ...rest } = due;
  return endTime === undefined || endTime === null || endTime === "" ? rest : due;
}

/** Null when nothing changed. The section is never part of it: moving the task clears it. */
export function editDifference(task: Task, edited: EditedTask): TaskPatch | null {
  const title = trimText(edited.title);
  if (title === "") throw new Error("Title is required");
  const patch: TaskPatch = {};
  if (title !== task.title) patch.title = title;
  if (edited.priority !== task.priority) patch.priority = edited.priority;
  if (edited.projectId !== task.projectId) patch.projectId = edited.projectId;
  if (edited.description !== undefined) {
    const description = trimText(edited.description);
    if (description !== (task.description ?? "")) patch.description = description;
  }
  if (!deepEqual(withoutEmptyEnd(task.due), withoutEmptyEnd(edited.due))) patch.due = edited.due;
  return Object.keys(patch).length === 0 ? null : patch;
}
