// The page trees. A page's subtree stays within its project: a parent in
// another project, a missing parent or a loop makes the page a root, and a
// deleted ancestor or an unavailable project hides it.
import { ancestryResolver } from "./ancestry";
import { compareNames, compareText } from "./collation";
import type { Page, PageLink, State } from "./entities";
import { comparePageSiblings } from "./ordering";
import { isProjectUnavailable, projectLookup } from "./projectHierarchy";
import { descendantIds, flattenTree, growTree, subtreeHeight } from "./trees";

/** A root page is at depth 1. */
export const MAX_PAGE_DEPTH = 6;

export interface PageTreeNode {
  page: Page;
  depth: number;
  /** Shown in this project through a page link. */
  linked: boolean;
  homeProjectId: string | null;
  children: PageTreeNode[];
}

export interface PageRow {
  page: Page;
  depth: number;
  hasChildren: boolean;
}

type PageChildren = Map<string | null, Page[]>;

const DELETED = 1;

interface PageLookup {
  inLoop(id: string): boolean;
  deletedByAncestry(page: Page): boolean;
  effectiveParent(page: Page): string | null;
}

function pageLookup(state: State): PageLookup {
  const { pages } = state;
  const raw = ancestryResolver(
    (id) => {
      const parentId = pages.get(id)?.parentId ?? null;
      return parentId !== null && pages.has(parentId) ? parentId : null;
    },
    () => 0,
  );
  // Deletion is inherited only from ancestors in the page's own project.
  const sameProject = ancestryResolver(
    (id) => {
      const page = pages.get(id);
      const parent = page?.parentId == null ? undefined : pages.get(page.parentId);
      return parent && parent.projectId === page?.projectId ? parent.id : null;
    },
    (id) => (pages.get(id)?.deleted ? DELETED : 0),
  );
  return {
    inLoop: (id) => raw(id).looped,
    deletedByAncestry: (page) => page.deleted || sameProject(page.id).flags !== 0,
    effectiveParent: (page) => {
      const parent = page.parentId === null ? undefined : pages.get(page.parentId);
      return parent && parent.projectId === page.projectId && !raw(page.id).looped
        ? parent.id
        : null;
    },
  };
}

export function effectivePageParent(state: State, page: Page): string | null {
  return pageLookup(state).effectiveParent(page);
}

export function isPageDeletedByAncestry(state: State, page: Page): boolean {
  return pageLookup(state).deletedByAncestry(page);
}

export function isPageInLoop(state: State, id: string): boolean {
  return pageLookup(state).inLoop(id);
}

export function isPageDead(state: State, id: string): boolean {
  const page = state.pages.get(id);
  if (!page) return false;
  return pageLookup(state).deletedByAncestry(page) || isProjectUnavailable(state, page.projectId);
}

function childrenInProject(state: State, lookup: PageLookup, projectId: string | null) {
  const children: PageChildren = new Map();
  if (isProjectUnavailable(state, projectId)) return children;
  for (const page of state.pages.values()) {
    if (page.projectId !== projectId || lookup.deletedByAncestry(page)) continue;
    const parent = lookup.effectiveParent(page);
    const list = children.get(parent);
    if (list) list.push(page);
    else children.set(parent, [page]);
  }
  for (const list of children.values()) list.sort(comparePageSiblings);
  return children;
}

/** Pages of one project (null: of no project) by effective parent, in sibling order. */
export function pageChildren(state: State, projectId: string | null): PageChildren {
  return childrenInProject(state, pageLookup(state), projectId);
}

export function livePageLinks(state: State): PageLink[] {
  const lookup = pageLookup(state);
  const projects = projectLookup(state);
  const available = (id: string | null) =>
    id === null || !(projects.isGone(id) || projects.isArchived(id));
  return [...state.pageLinks.values()]
    .filter((link) => {
      const page = state.pages.get(link.pageId);
      return (
        !link.deleted &&
        state.projects.has(link.projectId) &&
        available(link.projectId) &&
        page !== undefined &&
        page.parentId === null &&
        page.projectId !== link.projectId &&
        !lookup.deletedByAncestry(page) &&
        available(page.projectId)
      );
    })
    .sort((a, b) => compareText(a.id, b.id));
}

/** The project's own root pages and the pages linked into it, with their subtrees. */
export function projectPageTree(state: State, projectId: string | null): PageTreeNode[] {
  const lookup = pageLookup(state);
  const byProject = new Map<string | null, PageChildren>();
  const childrenOf = (page: Page): readonly Page[] => {
    let children = byProject.get(page.projectId);
    if (!children) {
      children = childrenInProject(state, lookup, page.projectId);
      byProject.set(page.projectId, children);
    }
    return children.get(page.id) ?? [];
  };

  const own = childrenInProject(state, lookup, projectId);
  byProject.set(projectId, own);
  const roots = (own.get(null) ?? []).map((page) => ({ page, linked: false }));
  if (projectId !== null && !isProjectUnavailable(state, projectId)) {
    const shown = new Set(roots.map((root) => root.page.id));
    for (const link of livePageLinks(state)) {
      const page = state.pages.get(link.pageId);
      if (link.projectId !== projectId || !page || shown.has(page.id)) continue;
      shown.add(page.id);
      roots.push({ page, linked: true });
    }
  }
  roots.sort((a, b) => comparePageSiblings(a.page, b.page));

  const linkedRoots = new Set(roots.filter((root) => root.linked).map((root) => root.page));
  return growTree(
    roots.map((root) => root.page),
    childrenOf,
    (page, depth): PageTreeNode => ({
      page,
      depth,
      linked: depth === 1 && linkedRoots.has(page),
      homeProjectId: page.projectId,
      children: [],
    }),
  );
}

/** The projects that show the page through a link, in name order then id. */
export function linkedProjectsOfPage(state: State, pageId: string): string[] {
  const page = state.pages.get(pageId);
  if (!page || page.parentId !== null || isPageDead(state, pageId)) return [];
  const name = (id: string) => state.projects.get(id)?.name ?? "";
  return livePageLinks(state)
    .filter((link) => link.pageId === pageId)
    .map((link) => link.projectId)
    .sort((a, b) => compareNames(name(a), name(b)) || compareText(a, b));
}

export function flattenPageTree(
  tree: readonly PageTreeNode[],
  collapsed: ReadonlySet<string> = new Set(),
): PageRow[] {
  return flattenTree(
    tree,
    (node) => node.page.id,
    collapsed,
    ({ page, depth, children }) => ({ page, depth, hasChildren: children.length > 0 }),
  );
}

/** From the root down to the page; its length is the page's depth. */
export function pagePath(state: State, id: string): Page[] {
  const lookup = pageLookup(state);
  const path: Page[] = [];
  for (let page = state.pages.get(id); page;) {
    path.push(page);
    const parentId = lookup.effectiveParent(page);
    page = parentId === null ? undefined : state.pages.get(parentId);
  }
  return path.reverse();
}

function childrenWithinProjectOf(state: State, page: Page) {
  const children = pageChildren(state, page.projectId);
  return (id: string): readonly Page[] => children.get(id) ?? [];
}

export function childPages(state: State, id: string): Page[] {
  const page = state.pages.get(id);
  if (!page || isPageDead(state, id)) return [];
  return pageChildren(state, page.projectId).get(id) ?? [];
}

/** 0 for a missing page. */
export function pageSubtreeHeight(state: State, id: string): number {
  const page = state.pages.get(id);
  return page ? subtreeHeight(id, childrenWithinProjectOf(state, page)) : 0;
}

export function pageDescendants(state: State, id: string): string[] {
  const page = state.pages.get(id);
  return page ? descendantIds(id, childrenWithinProjectOf(state, page)) : [];
}
