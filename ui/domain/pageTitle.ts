// How a page's title reads wherever it is listed or linked.
export function displayedPageTitle(title: string): string {
  return title.trim() === "" ? "Untitled" : title.trim();
}
