// How a page's title reads wherever it is listed.
export function displayedPageTitle(title: string): string {
  return title.trim() === "" ? "Untitled" : title.trim();
}
