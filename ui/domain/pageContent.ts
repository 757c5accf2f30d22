// Page content: which stored content changes a newer one replaces. Its size
// rule lives with the change log, which prunes by it.
import { isValidHlc } from "../core/hlc";
import { isValidPageContent } from "../core/pageContentSize";

export {
  isValidPageContent,
  PAGE_CONTENT_JSON_MAX,
  PAGE_CONTENT_MAX,
} from "../core/pageContentSize";

interface ContentChange {
  id: string;
  hlc: string;
  value: unknown;
}

function asContentChange(change: unknown): ContentChange | null {
  if (typeof change !== "object" || change === null) return null;
  const { entity, field, id, hlc, value } = change as Record<string, unknown>;
  if (entity !== "page" || field !== "content" || typeof id !== "string") return null;
  if (typeof hlc !== "string" || !isValidHlc(hlc)) return null;
  return { id, hlc, value };
}

/**
 * The stamps of page-content changes in the list that a newer valid content
 * change of the same page in the same list replaces.
 */
export function supersededPageContent(changes: readonly unknown[]): Set<string> {
  const considered: ContentChange[] = [];
  const newestValid = new Map<string, string>();
  for (const change of changes) {
    const content = asContentChange(change);
    if (content === null) continue;
    considered.push(content);
    const newest = newestValid.get(content.id);
    // Plain text order equals clock order for well-formed stamps.
    if (isValidPageContent(content.value) && (newest === undefined || content.hlc > newest)) {
      newestValid.set(content.id, content.hlc);
    }
  }
  const superseded = new Set<string>();
  for (const { id, hlc } of considered) {
    const newest = newestValid.get(id);
    if (newest !== undefined && hlc < newest) superseded.add(hlc);
  }
  return superseded;
}
