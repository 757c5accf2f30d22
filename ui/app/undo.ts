// Undo of one action. It never removes log rows: it appends changes that put
// back the values the action replaced, so it syncs like any edit. A field that
// changed again since the action (on another device, or here) keeps its newer
// value. Deletion is for good, so undoing one brings the record back as a copy
// under a new id, with everything that pointed at the old id pointed at the copy.
import type { EntityKind, JsonValue } from "../core/change";
import type { ChangeBatch } from "../domain/changeBatch";
import type { State } from "../domain/entities";
import { SCHEMAS } from "../domain/schema";

/** How pages and descriptions link to a page. */
const PAGE_URL_PREFIX = "tallyfern://page/";

/** What one action changed in one record: the record before and after it. */
export interface UndoStep {
  label: string;
  kind: EntityKind;
  id: string;
  before: Readonly<Record<string, unknown>>;
  after: Readonly<Record<string, unknown>>;
}

const KEPT_FOR_GOOD: ReadonlySet<EntityKind> = new Set(["task", "project", "section", "page"]);

function same(a: unknown, b: unknown): boolean {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

function recordOf(state: State, kind: EntityKind, id: string): Record<string, unknown> | undefined {
  return state[SCHEMAS[kind].stateKey].get(id) as Record<string, unknown> | undefined;
}

/** The step of an action on one record, or null when it changed nothing there. */
export function undoStep(
  kind: EntityKind,
  id: string,
  before: State,
  after: State,
  label?: string,
): UndoStep | null {
  const old = recordOf(before, kind, id);
  const now = recordOf(after, kind, id);
  if (old === undefined || now === undefined || old === now) return null;
  const step = { label: "", kind, id, before: old, after: now };
  // An edit that wrote the values already there has nothing to undo.
  if (changedFields(step).length === 0) return null;
  return { ...step, label: label ?? describe(step) };
}

const KIND_NAMES: Record<EntityKind, string> = {
  task: "Task",
  project: "Project",
  section: "Section",
  page: "Page",
  pagelink: "Page link",
};

/** What the toast says the action did. */
function describe(step: UndoStep): string {
  const name = KIND_NAMES[step.kind];
  if (isDeletion(step)) return `${name} deleted`;
  const fields = changedFields(step);
  const only = (...names: string[]) => fields.every((field) => names.includes(field));
  if (step.kind === "task" && only("completedAt")) {
    return step.after.completedAt === null ? "Task reopened" : "Task completed";
  }
  if (step.kind === "task" && only("due")) return "Task rescheduled";
  if (only("projectId", "sectionId", "parentId", "order")) return `${name} moved`;
  if (step.kind === "project" && only("archived")) {
    return step.after.archived === true ? "Project archived" : "Project unarchived";
  }
  return `${name} updated`;
}

/** The fields the action changed. */
export function changedFields(step: UndoStep): string[] {
  return [...SCHEMAS[step.kind].fields.keys()].filter(
    (field) => !same(step.before[field], step.after[field]),
  );
}

export function isDeletion(step: UndoStep): boolean {
  return (
    KEPT_FOR_GOOD.has(step.kind) && step.after.deleted === true && step.before.deleted !== true
  );
}

/**
 * Adds the changes that undo the step to the batch. A copy that a deletion's undo makes gets
 * `newId`. Fails with the message to show when nothing can be put back.
 */
export function writeUndo(step: UndoStep, state: State, batch: ChangeBatch, newId: () => string) {
  const current = recordOf(state, step.kind, step.id);
  if (current === undefined) throw new Error("Nothing to undo");
  if (isDeletion(step)) {
    restoreCopy(step, state, batch, newId());
    return;
  }
  if (KEPT_FOR_GOOD.has(step.kind) && current.deleted === true) {
    throw new Error("Deleted since; nothing to undo");
  }
  let written = false;
  for (const field of changedFields(step)) {
    if (!same(current[field], step.after[field])) continue;
    batch.set(step.kind, step.id, field, step.before[field]);
    written = true;
  }
  if (!written) throw new Error("Changed again since; nothing to undo");
}

function copyFields(
  kind: EntityKind,
  record: Readonly<Record<string, unknown>>,
  id: string,
  batch: ChangeBatch,
) {
  for (const field of SCHEMAS[kind].fields.keys()) {
    if (field === "deleted") continue;
    const value = record[field];
    if (value !== undefined) batch.set(kind, id, field, value as JsonValue);
  }
}

function live<T extends { deleted: boolean }>(records: ReadonlyMap<string, T>): T[] {
  return [...records.values()].filter((record) => !record.deleted);
}

/** The record as it was before its deletion, under a new id, with its contents attached. */
function restoreCopy(step: UndoStep, state: State, batch: ChangeBatch, copy: string) {
  const old = step.id;
  copyFields(step.kind, step.before, copy, batch);
  if (step.kind === "project") {
    for (const task of live(state.tasks))
      if (task.projectId === old) batch.set("task", task.id, "projectId", copy);
    for (const section of live(state.sections))
      if (section.projectId === old) batch.set("section", section.id, "projectId", copy);
    for (const project of live(state.projects))
      if (project.parentId === old) batch.set("project", project.id, "parentId", copy);
    for (const page of live(state.pages))
      if (page.projectId === old) batch.set("page", page.id, "projectId", copy);
    for (const link of live(state.pageLinks)) {
      if (link.projectId !== old) continue;
      relink(batch, link.pageId, copy);
      batch.set("pagelink", link.id, "deleted", true);
    }
  } else if (step.kind === "section") {
    for (const task of live(state.tasks))
      if (task.sectionId === old) batch.set("task", task.id, "sectionId", copy);
  } else if (step.kind === "page") {
    for (const page of live(state.pages))
      if (page.parentId === old) batch.set("page", page.id, "parentId", copy);
    for (const link of live(state.pageLinks)) {
      if (link.pageId !== old) continue;
      relink(batch, copy, link.projectId);
      batch.set("pagelink", link.id, "deleted", true);
    }
    // Links written into pages and descriptions follow the page to its new id.
    const from = PAGE_URL_PREFIX + old;
    const to = PAGE_URL_PREFIX + copy;
    for (const page of live(state.pages))
      if (page.content.includes(from))
        batch.set("page", page.id, "content", page.content.replaceAll(from, to));
    for (const task of live(state.tasks))
      if (task.description.includes(from))
        batch.set("task", task.id, "description", task.description.replaceAll(from, to));
  }
}

function relink(batch: ChangeBatch, pageId: string, projectId: string) {
  const id = `${pageId}|${projectId}`;
  batch.set("pagelink", id, "pageId", pageId);
  batch.set("pagelink", id, "projectId", projectId);
  batch.set("pagelink", id, "deleted", false);
}
