// Writing pages and the links that show a root page in a second project. A
// page's subtree stays within its project; sub-pages are hidden by ancestry.
import { trimText } from "../core/text";
import { compareText } from "./collation";
import { PAGE_ICON_MAX, PAGE_TITLE_MAX, type PageLink, type State } from "./entities";
import { write, type OperationContext } from "./operationContext";
import { requireActiveProject, requireLivePage, requirePage } from "./operationChecks";
import { placeAmongSiblings } from "./ordering";
import { isValidPageContent, PAGE_CONTENT_MAX } from "./pageContent";
import {
  isPageInLoop,
  MAX_PAGE_DEPTH,
  pageChildren,
  pageDescendants,
  pagePath,
  pageSubtreeHeight,
} from "./pageHierarchy";

/** The content of a new page: a document without blocks. */
export const EMPTY_PAGE_CONTENT = '{"v":1,"blocks":[]}';

const UNTITLED = "Untitled";

export interface NewPageOptions {
  parentId?: string | null;
  icon?: string | null;
  content?: string;
}

export interface PagePatch {
  title?: string;
  icon?: string | null;
  content?: string;
}

function checkTitle(title: string): string {
  if (title.length > PAGE_TITLE_MAX) {
    throw new Error(`Page title is at most ${PAGE_TITLE_MAX} characters`);
  }
  return title;
}

function checkIcon(icon: string | null): string | null {
  if (icon !== null && (typeof icon !== "string" || icon.length > PAGE_ICON_MAX)) {
    throw new Error(`Page icon is at most ${PAGE_ICON_MAX} characters`);
  }
  return icon;
}

function checkContent(content: string): string {
  if (!isValidPageContent(content)) {
    throw new Error(
      `Page is too large to save: content is at most ${PAGE_CONTENT_MAX} characters. Split it into sub-pages.`,
    );
  }
  return content;
}

/** `movingId` null: a new page. */
function checkParent(
  state: State,
  parentId: string | null,
  projectId: string | null,
  movingId: string | null,
): void {
  if (parentId === null) return;
  const parent = requireLivePage(state, parentId);
  if (parent.projectId !== projectId) {
    throw new Error("A page can only be moved within its project");
  }
  if (
    movingId !== null &&
    (parentId === movingId || pageDescendants(state, movingId).includes(parentId))
  ) {
    throw new Error("A page cannot be moved into itself or its sub-pages");
  }
  // Edits on two devices can tangle parents into a loop that no tree shows.
  if (isPageInLoop(state, parentId)) {
    throw new Error(
      "That page is in a loop of sub-pages (from edits on two devices); move it to the top level first",
    );
  }
  const height = movingId === null ? 1 : pageSubtreeHeight(state, movingId);
  if (pagePath(state, parentId).length + height > MAX_PAGE_DEPTH) {
    throw new Error(`Pages can be nested at most ${MAX_PAGE_DEPTH} levels deep`);
  }
}

/** The links of a page that are not deleted, in id order. */
function openLinksOf(state: State, pageId: string): PageLink[] {
  return [...state.pageLinks.values()]
    .filter((link) => link.pageId === pageId && !link.deleted)
    .sort((a, b) => compareText(a.id, b.id));
}

export function pageLinkId(pageId: string, projectId: string): string {
  return `${pageId}|${projectId}`;
}

/** No `order` is written: a new page sorts among the unordered siblings by creation. */
export async function addPage(
  context: OperationContext,
  projectId: string | null,
  title?: string,
  options: NewPageOptions = {},
): Promise<string> {
  const trimmed = typeof title === "string" ? trimText(title) : "";
  const pageTitle = checkTitle(trimmed === "" ? UNTITLED : trimmed);
  const parentId = options.parentId ?? null;
  const icon = checkIcon(options.icon ?? null);
  const content = checkContent(options.content ?? EMPTY_PAGE_CONTENT);
  const state = await context.state();
  if (projectId !== null) requireActiveProject(state, projectId);
  checkParent(state, parentId, projectId, null);

  const id = context.newId();
  await write(
    context,
    context
      .batch()
      .set("page", id, "projectId", projectId)
      .set("page", id, "parentId", parentId)
      .set("page", id, "title", pageTitle)
      .set("page", id, "icon", icon)
      .set("page", id, "content", content)
      .set("page", id, "createdAt", context.timestamp())
      .set("page", id, "deleted", false),
  );
  return id;
}

/** The title is taken as typed (not trimmed, may be empty); writes only what differs. */
export async function updatePage(
  context: OperationContext,
  id: string,
  patch: PagePatch,
): Promise<void> {
  if (patch.title !== undefined) checkTitle(patch.title);
  if (patch.icon !== undefined) checkIcon(patch.icon);
  if (patch.content !== undefined) checkContent(patch.content);
  const page = requireLivePage(await context.state(), id);

  const batch = context.batch();
  if (patch.title !== undefined && patch.title !== page.title) {
    batch.set("page", id, "title", patch.title);
  }
  if (patch.icon !== undefined && patch.icon !== page.icon)
    batch.set("page", id, "icon", patch.icon);
  if (patch.content !== undefined && patch.content !== page.content) {
    batch.set("page", id, "content", patch.content);
  }
  await write(context, batch);
}

/** A page that becomes a sub-page cannot stay linked into other projects. */
export async function movePage(
  context: OperationContext,
  id: string,
  parentId: string | null,
  beforeId: string | null = null,
): Promise<void> {
  const state = await context.state();
  const page = requireLivePage(state, id);
  const parentChanges = parentId !== page.parentId;
  if (parentChanges) checkParent(state, parentId, page.projectId, id);
  if (beforeId === id) {
    if (parentChanges) throw new Error(`Unknown page: ${beforeId}`);
    return;
  }
  const siblings = pageChildren(state, page.projectId).get(parentId) ?? [];
  const orders = placeAmongSiblings(siblings, id, beforeId, "page");
  if (!parentChanges && orders.size === 0) return;
  const endedLinks = parentChanges && parentId !== null ? openLinksOf(state, id) : [];

  const batch = context.batch();
  if (parentChanges) batch.set("page", id, "parentId", parentId);
  for (const link of endedLinks) batch.set("pagelink", link.id, "deleted", true);
  for (const [siblingId, order] of orders) batch.set("page", siblingId, "order", order);
  await write(context, batch);
}

/** Moves a root page and its whole subtree to another project (null: none). */
export async function setPageHome(
  context: OperationContext,
  id: string,
  projectId: string | null,
): Promise<void> {
  const state = await context.state();
  const page = requireLivePage(state, id);
  if (page.parentId !== null) throw new Error("Only a root page can change its home project");
  if (projectId !== null) requireActiveProject(state, projectId);
  if (page.projectId === projectId) return;

  const batch = context.batch().set("page", id, "projectId", projectId);
  for (const descendantId of pageDescendants(state, id)) {
    batch.set("page", descendantId, "projectId", projectId);
  }
  // A link into the new home would show the page there twice.
  for (const link of openLinksOf(state, id)) {
    if (link.projectId === projectId) batch.set("pagelink", link.id, "deleted", true);
  }
  await write(context, batch);
}

/** A removed link is brought back under the same id. */
export async function linkPage(
  context: OperationContext,
  pageId: string,
  projectId: string,
): Promise<void> {
  const state = await context.state();
  const page = requireLivePage(state, pageId);
  if (page.parentId !== null) throw new Error("Only a root page can be linked");
  requireActiveProject(state, projectId);
  if (page.projectId === projectId) throw new Error("The page already belongs to that project");
  const linkId = pageLinkId(pageId, projectId);
  const link = state.pageLinks.get(linkId);
  if (link && !link.deleted) return;
  await write(
    context,
    context
      .batch()
      .set("pagelink", linkId, "pageId", pageId)
      .set("pagelink", linkId, "projectId", projectId)
      .set("pagelink", linkId, "deleted", false),
  );
}

/** Neither the page nor the project is checked: an unknown link changes nothing. */
export async function unlinkPage(
  context: OperationContext,
  pageId: string,
  projectId: string,
): Promise<void> {
  const linkId = pageLinkId(pageId, projectId);
  const link = (await context.state()).pageLinks.get(linkId);
  const batch = context.batch();
  if (link && !link.deleted) batch.set("pagelink", linkId, "deleted", true);
  await write(context, batch);
}

/** For good; its sub-pages are hidden by ancestry. */
export async function deletePage(context: OperationContext, id: string): Promise<void> {
  requirePage(await context.state(), id);
  await write(context, context.batch().set("page", id, "deleted", true));
}
