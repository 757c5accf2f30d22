// The address of a page inside the application: "tallyfern://page/{id}".

export const PAGE_URL_PREFIX = "tallyfern://page/";

const PAGE_URL = /^tallyfern:\/\/page\/([A-Za-z0-9-]{1,64})$/;

export function pageUrl(pageId: string): string {
  return PAGE_URL_PREFIX + pageId;
}

/** The page id when the whole value is a page URL, else null. */
export function readPageUrl(value: unknown): string | null {
  if (typeof value !== "string") return null;
  return PAGE_URL.exec(value)?.[1] ?? null;
}
