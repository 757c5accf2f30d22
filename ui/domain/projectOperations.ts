// Writing projects. Only the fields that carry the user's intent are written:
// a deleted or archived project hides its subtree by ancestry, not by changes
// to its children.
import { PROJECT_DESCRIPTION_MAX, type State } from "./entities";
import { write, type OperationContext } from "./operationContext";
import {
  checkColor,
  checkDescription,
  requireLiveProject,
  requireProject,
  requireText,
} from "./operationChecks";
import { placeAmongSiblings } from "./ordering";
import {
  MAX_PROJECT_DEPTH,
  projectChildren,
  projectDescendants,
  projectPath,
  projectSubtreeHeight,
} from "./projectHierarchy";

export const PROJECT_NAME_MAX = 120;

export interface NewProjectOptions {
  description?: string;
  color?: string | null;
  /** Given (null: at the end) places the project among its siblings by hand. */
  beforeId?: string | null;
}

export interface ProjectPatch {
  name?: string;
  description?: string;
  color?: string | null;
}

const NAME_REQUIRED = "Project name is required";

function checkName(value: unknown): string {
  const name = requireText(value, NAME_REQUIRED);
  if (name.length > PROJECT_NAME_MAX) {
    throw new Error(`Project name is at most ${PROJECT_NAME_MAX} characters`);
  }
  return name;
}

/** `movingId` null: a new project. */
function checkParent(state: State, parentId: string | null, movingId: string | null): void {
  if (parentId === null) return;
  requireLiveProject(state, parentId);
  if (
    movingId !== null &&
    (parentId === movingId || projectDescendants(state, movingId, true).includes(parentId))
  ) {
    throw new Error("A project cannot be moved into itself or its sub-projects");
  }
  const height = movingId === null ? 1 : projectSubtreeHeight(state, movingId);
  if (projectPath(state, parentId).length + height > MAX_PROJECT_DEPTH) {
    throw new Error(`Projects can be nested at most ${MAX_PROJECT_DEPTH} levels deep`);
  }
}

/** Archived siblings count: they keep their place for when they come back. */
function placement(
  state: State,
  parentId: string | null,
  movingId: string,
  beforeId: string | null,
): Map<string, number> {
  const siblings = projectChildren(state, true).get(parentId) ?? [];
  return placeAmongSiblings(siblings, movingId, beforeId, "project");
}

export async function addProject(
  context: OperationContext,
  name: string,
  parentId: string | null = null,
  options: NewProjectOptions = {},
): Promise<string> {
  const trimmedName = checkName(name);
  const description =
    options.description === undefined
      ? ""
      : checkDescription(options.description, PROJECT_DESCRIPTION_MAX);
  if (options.color !== undefined) checkColor(options.color);
  const state = await context.state();
  checkParent(state, parentId, null);
  const id = context.newId();
  const orders =
    options.beforeId === undefined
      ? new Map<string, number>()
      : placement(state, parentId, id, options.beforeId);

  const batch = context
    .batch()
    .set("project", id, "name", trimmedName)
    .set("project", id, "deleted", false)
    .set("project", id, "parentId", parentId);
  if (options.color !== undefined) batch.set("project", id, "color", options.color);
  if (description !== "") batch.set("project", id, "description", description);
  for (const [siblingId, order] of orders) batch.set("project", siblingId, "order", order);
  await write(context, batch);
  return id;
}

/** Writes only the given fields whose value differs. */
export async function updateProject(
  context: OperationContext,
  id: string,
  patch: ProjectPatch,
): Promise<void> {
  const name = patch.name === undefined ? undefined : checkName(patch.name);
  const description =
    patch.description === undefined
      ? undefined
      : checkDescription(patch.description, PROJECT_DESCRIPTION_MAX);
  if (patch.color !== undefined) checkColor(patch.color);
  const project = requireLiveProject(await context.state(), id);

  const batch = context.batch();
  if (name !== undefined && name !== project.name) batch.set("project", id, "name", name);
  if (description !== undefined && description !== project.description) {
    batch.set("project", id, "description", description);
  }
  if (patch.color !== undefined && patch.color !== project.color) {
    batch.set("project", id, "color", patch.color);
  }
  await write(context, batch);
}

/** Changes the parent only; the project keeps its `order`. */
export async function moveProject(
  context: OperationContext,
  id: string,
  parentId: string | null,
): Promise<void> {
  const state = await context.state();
  const project = requireLiveProject(state, id);
  if (parentId === project.parentId) return;
  checkParent(state, parentId, id);
  await write(context, context.batch().set("project", id, "parentId", parentId));
}

/** Drag and drop: a new parent and a place among its children. */
export async function placeProject(
  context: OperationContext,
  id: string,
  parentId: string | null,
  beforeId: string | null,
): Promise<void> {
  const state = await context.state();
  const project = requireLiveProject(state, id);
  const parentChanges = parentId !== project.parentId;
  if (parentChanges) checkParent(state, parentId, id);
  if (beforeId === id) {
    if (parentChanges) throw new Error(`Unknown project: ${beforeId}`);
    return;
  }
  const orders = placement(state, parentId, id, beforeId);
  if (!parentChanges && orders.size === 0) return;

  const batch = context.batch();
  if (parentChanges) batch.set("project", id, "parentId", parentId);
  for (const [siblingId, order] of orders) batch.set("project", siblingId, "order", order);
  await write(context, batch);
}

/** No length check here, unlike adding and updating. */
export async function renameProject(
  context: OperationContext,
  id: string,
  name: string,
): Promise<void> {
  const trimmed = requireText(name, NAME_REQUIRED);
  const project = requireLiveProject(await context.state(), id);
  const batch = context.batch();
  if (trimmed !== project.name) batch.set("project", id, "name", trimmed);
  await write(context, batch);
}

export async function setProjectFavorite(
  context: OperationContext,
  id: string,
  favorite: boolean,
): Promise<void> {
  const project = requireLiveProject(await context.state(), id);
  const batch = context.batch();
  if (project.favorite !== favorite) batch.set("project", id, "favorite", favorite);
  await write(context, batch);
}

export async function setProjectArchived(
  context: OperationContext,
  id: string,
  archived: boolean,
): Promise<void> {
  const project = requireLiveProject(await context.state(), id);
  const batch = context.batch();
  if (project.archived !== archived) batch.set("project", id, "archived", archived);
  await write(context, batch);
}

/** For good; sub-projects, sections, tasks and pages are hidden by ancestry. */
export async function deleteProject(context: OperationContext, id: string): Promise<void> {
  requireProject(await context.state(), id);
  await write(context, context.batch().set("project", id, "deleted", true));
}
