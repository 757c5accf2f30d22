// How a page reads wherever it is listed.
import type { Page } from "../../domain/entities";
import { trimText } from "../../core/text";

export function displayedTitle(page: Pick<Page, "title">): string {
  const title = trimText(page.title);
  return title === "" ? "Untitled" : title;
}

export function pageIcon(page: Pick<Page, "icon">): string {
  return page.icon ?? "📄";
}
