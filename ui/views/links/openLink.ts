// What a clicked link is, and what opening it does. Only http, https and
// mailto addresses ever leave the application.
import { readPageUrl } from "./pageUrl";

export type LinkKind =
  | { kind: "page"; id: string }
  | { kind: "missing-page" }
  | { kind: "external"; url: string }
  | { kind: "ignore" };

// Control characters, the space and DEL: such a text is not one address.
// eslint-disable-next-line no-control-regex
const UNSAFE_CHARACTERS = /[\u0000-\u0020\u007f]/;

function trimmed(text: string): string {
  return text.replace(/^[\s\uFEFF]+|[\s\uFEFF]+$/g, "");
}

export function classifyLink(text: unknown, pageExists: (id: string) => boolean): LinkKind {
  if (typeof text !== "string") return { kind: "ignore" };
  const link = trimmed(text);
  const pageId = readPageUrl(link);
  if (pageId !== null)
    return pageExists(pageId) ? { kind: "page", id: pageId } : { kind: "missing-page" };
  if (link === "" || UNSAFE_CHARACTERS.test(link)) return { kind: "ignore" };
  let url: URL;
  try {
    url = new URL(link);
  } catch {
    return { kind: "ignore" };
  }
  const web = (url.protocol === "http:" || url.protocol === "https:") && url.host !== "";
  const mail = url.protocol === "mailto:" && url.pathname !== "";
  return web || mail ? { kind: "external", url: url.href } : { kind: "ignore" };
}

export interface LinkOperations {
  pageExists: (id: string) => boolean;
  openPage: (id: string) => void;
  openExternal: (url: string) => Promise<unknown>;
  notify: (message: string) => void;
}

export function openLink(text: unknown, operations: LinkOperations): LinkKind {
  const link = classifyLink(text, operations.pageExists);
  if (link.kind === "page") operations.openPage(link.id);
  else if (link.kind === "missing-page") operations.notify("That page no longer exists");
  else if (link.kind === "external") {
    operations.openExternal(link.url).catch(() => operations.notify("Could not open the link"));
  }
  return link;
}
