// What a description shows on one line: text runs and link chips, collected
// only until the budget of characters is spent.
import type { State } from "../../domain/entities";
import { isPageDead } from "../../domain/pageHierarchy";
import { displayedPageTitle } from "../../domain/pageTitle";
import { recognizeLinks } from "./linkRecognition";
import { markdownToPlainText } from "./plainText";

export type PreviewPart =
  | { kind: "text"; text: string }
  | { kind: "url"; href: string; label: string }
  | {
      kind: "page";
      href: string;
      pageId: string;
      label: string;
      icon: string | null;
      exists: boolean;
    };

export type LinkPart = Exclude<PreviewPart, { kind: "text" }>;

/** The budget of the row preview. */
export const ROW_PREVIEW_BUDGET = 300;
const MAX_URL_LABEL = 40;

/** Host without "www." and path without a trailing "/"; the address itself when it can't be read. */
export function urlLabel(href: string): string {
  let label: string;
  try {
    const url = new URL(href);
    const path = url.pathname === "/" ? "" : url.pathname.replace(/\/$/, "");
    label = url.host.replace(/^www\./, "") + path;
  } catch {
    label = href;
  }
  return label.length > MAX_URL_LABEL ? `${label.slice(0, MAX_URL_LABEL - 1)}…` : label;
}

export function livePage(state: State, pageId: string) {
  const page = state.pages.get(pageId);
  return page && !isPageDead(state, pageId) ? page : undefined;
}

export function previewParts(plain: string, state: State, budget = Infinity): PreviewPart[] {
  const parts: PreviewPart[] = [];
  let counted = 0;
  for (const piece of recognizeLinks(plain)) {
    if (counted >= budget) break;
    if (piece.kind === "text") {
      const text = piece.text.replace(/\s+/g, " ").slice(0, budget - counted);
      counted += text.length;
      const last = parts[parts.length - 1];
      if (last?.kind === "text") last.text += text;
      else if (text !== "") parts.push({ kind: "text", text });
    } else if (piece.kind === "url") {
      const label = urlLabel(piece.href);
      counted += label.length;
      parts.push({ kind: "url", href: piece.href, label });
    } else {
      const page = livePage(state, piece.pageId);
      const label = page ? displayedPageTitle(page.title) : piece.href;
      counted += label.length + 2;
      parts.push({ ...piece, label, icon: page?.icon ?? null, exists: page !== undefined });
    }
  }
  const first = parts[0];
  if (first?.kind === "text") first.text = first.text.trimStart();
  const last = parts[parts.length - 1];
  if (last?.kind === "text") last.text = last.text.trimEnd();
  return parts.filter((part) => part.kind !== "text" || part.text !== "");
}

/** The row preview of a description. */
export function descriptionPreview(description: unknown, state: State): PreviewPart[] {
  if (typeof description !== "string" || description === "") return [];
  return previewParts(markdownToPlainText(description), state, ROW_PREVIEW_BUDGET);
}

/** Every distinct link of a description, in order of first appearance. */
export function descriptionLinks(description: string, state: State): LinkPart[] {
  const seen = new Set<string>();
  const links: LinkPart[] = [];
  for (const part of previewParts(markdownToPlainText(description, true), state)) {
    if (part.kind === "text" || seen.has(part.href)) continue;
    seen.add(part.href);
    links.push(part);
  }
  return links;
}
