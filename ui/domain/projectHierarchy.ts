// The project tree as the views show it. Raw parent links may be inconsistent
// after concurrent edits: a loop or a missing parent puts a project at the top
// level, and deletion or archiving hides everything below by ancestry.
import { ancestryResolver } from "./ancestry";
import { compareNames, compareText } from "./collation";
import type { Project, State } from "./entities";
import { compareProjectSiblings } from "./ordering";
import { descendantIds, flattenTree, growTree, subtreeHeight } from "./trees";

/** A top-level project is at depth 1. */
export const MAX_PROJECT_DEPTH = 4;

export interface ProjectTreeNode {
  project: Project;
  depth: number;
  children: ProjectTreeNode[];
}

export interface ProjectRow {
  project: Project;
  depth: number;
  hasChildren: boolean;
}

export interface ParentChoiceRow {
  project: Project;
  depth: number;
  disabled: boolean;
}

const DELETED = 1;
const ARCHIVED = 2;

/** Ancestry answers for many projects at once; made per call, never kept. */
export interface ProjectLookup {
  /** The project or an ancestor is deleted; false for a missing project. */
  isGone(id: string): boolean;
  /** The project or an ancestor is archived; false for a missing project. */
  isArchived(id: string): boolean;
  effectiveParent(project: Project): string | null;
}

export function projectLookup(state: State): ProjectLookup {
  const { projects } = state;
  const ancestry = ancestryResolver(
    (id) => {
      const parentId = projects.get(id)?.parentId ?? null;
      return parentId !== null && projects.has(parentId) ? parentId : null;
    },
    (id) => {
      const project = projects.get(id);
      if (!project) return 0;
      return (project.deleted ? DELETED : 0) | (project.archived ? ARCHIVED : 0);
    },
  );
  return {
    isGone: (id) => (ancestry(id).flags & DELETED) !== 0,
    isArchived: (id) => (ancestry(id).flags & ARCHIVED) !== 0,
    effectiveParent: (project) =>
      project.parentId !== null && projects.has(project.parentId) && !ancestry(project.id).looped
        ? project.parentId
        : null,
  };
}

/** The raw parent, unless it is missing or the walk up from the project loops. */
export function effectiveParent(state: State, project: Project): string | null {
  return projectLookup(state).effectiveParent(project);
}

export function isProjectGone(state: State, id: string): boolean {
  return projectLookup(state).isGone(id);
}

export function isProjectArchived(state: State, id: string): boolean {
  return projectLookup(state).isArchived(id);
}

/** False for no project or a missing one; else whether it is gone or archived by ancestry. */
export function isProjectUnavailable(state: State, projectId: string | null): boolean {
  if (projectId === null) return false;
  const lookup = projectLookup(state);
  return lookup.isGone(projectId) || lookup.isArchived(projectId);
}

/** Children by effective parent (null: top level), each list in sibling order. */
export function projectChildren(
  state: State,
  includeArchived = false,
): Map<string | null, Project[]> {
  const lookup = projectLookup(state);
  const children = new Map<string | null, Project[]>();
  for (const project of state.projects.values()) {
    if (lookup.isGone(project.id) || (!includeArchived && lookup.isArchived(project.id))) continue;
    const parent = lookup.effectiveParent(project);
    const list = children.get(parent);
    if (list) list.push(project);
    else children.set(parent, [project]);
  }
  for (const list of children.values()) list.sort(compareProjectSiblings);
  return children;
}

function childrenIn(children: Map<string | null, Project[]>) {
  return (id: string | null): readonly Project[] => children.get(id) ?? [];
}

/** The visible tree: archived projects and everything below them left out. */
export function projectTree(state: State): ProjectTreeNode[] {
  const childrenOf = childrenIn(projectChildren(state));
  return growTree(
    childrenOf(null),
    (project) => childrenOf(project.id),
    (project, depth) => ({ project, depth, children: [] }),
  );
}

export function flattenProjectTree(
  tree: readonly ProjectTreeNode[],
  collapsed: ReadonlySet<string> = new Set(),
): ProjectRow[] {
  return flattenTree(
    tree,
    (node) => node.project.id,
    collapsed,
    ({ project, depth, children }) => ({ project, depth, hasChildren: children.length > 0 }),
  );
}

/** From the top-level ancestor down to the project; its length is the depth. */
export function projectPath(state: State, id: string): Project[] {
  const lookup = projectLookup(state);
  const path: Project[] = [];
  for (let project = state.projects.get(id); project;) {
    path.push(project);
    const parentId = lookup.effectiveParent(project);
    project = parentId === null ? undefined : state.projects.get(parentId);
  }
  return path.reverse();
}

export function projectDescendants(state: State, id: string, includeArchived = false): string[] {
  return descendantIds(id, childrenIn(projectChildren(state, includeArchived)));
}

/** 0 for a missing project; archived children count, gone ones do not. */
export function projectSubtreeHeight(state: State, id: string): number {
  if (!state.projects.has(id)) return 0;
  return subtreeHeight(id, childrenIn(projectChildren(state, true)));
}

function byNameThenId(a: Project, b: Project): number {
  return compareNames(a.name, b.name) || compareText(a.id, b.id);
}

export function favoriteProjects(state: State): Project[] {
  const lookup = projectLookup(state);
  return [...state.projects.values()]
    .filter((p) => p.favorite && !lookup.isGone(p.id) && !lookup.isArchived(p.id))
    .sort(byNameThenId);
}

/** The topmost archived projects only: those under an archived one are hidden with it. */
export function archivedProjects(state: State): Project[] {
  const lookup = projectLookup(state);
  return [...state.projects.values()]
    .filter((project) => {
      if (!project.archived || lookup.isGone(project.id)) return false;
      const parent = lookup.effectiveParent(project);
      return parent === null || !lookup.isArchived(parent);
    })
    .sort(byNameThenId);
}

/**
 * Every visible project as a new parent, without the moving project and its
 * subtree; too deep to take the moving subtree means disabled.
 */
export function projectParentChoices(
  state: State,
  movingId: string | null = null,
): ParentChoiceRow[] {
  const height = movingId === null ? 1 : projectSubtreeHeight(state, movingId);
  const hidden = new Set(movingId === null ? [] : [movingId]);
  return flattenProjectTree(projectTree(state), hidden)
    .filter(({ project }) => project.id !== movingId)
    .map(({ project, depth }) => ({
      project,
      depth,
      disabled: depth + height > MAX_PROJECT_DEPTH,
    }));
}
