// The words of the page dialogs, and what the link dialog writes.
import type { Page, State } from "../../domain/entities";
import { pageDescendants } from "../../domain/pageHierarchy";

/** The raw title, or "Untitled" when it is empty. */
export function rawPageTitle(page: Pick<Page, "title"> | undefined): string {
  return page && page.title !== "" ? page.title : "Untitled";
}

export function deletePageMessage(state: State, pageId: string): string {
  const title = rawPageTitle(state.pages.get(pageId));
  const n = pageDescendants(state, pageId).length;
  if (n === 0) return `Delete page "${title}"?`;
  return `Delete page "${title}"? Its ${n} sub-page${n === 1 ? " is" : "s are"} hidden too.`;
}

/** Null without sub-pages. */
export function subPagesNote(n: number): string | null {
  if (n === 0) return null;
  return n === 1 ? "Its 1 sub-page moves with it." : `Its ${n} sub-pages move with it.`;
}

export interface LinkChanges {
  link: string[];
  unlink: string[];
}

/** Only listed projects change, and never the home project. */
export function linkChanges(
  before: ReadonlySet<string>,
  ticked: ReadonlySet<string>,
  home: string | null,
  listed: readonly string[],
): LinkChanges {
  const candidates = listed.filter((id) => id !== home);
  return {
    link: candidates.filter((id) => ticked.has(id) && !before.has(id)),
    unlink: candidates.filter((id) => before.has(id) && !ticked.has(id)),
  };
}
