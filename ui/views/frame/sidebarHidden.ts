// Whether the sidebar is hidden: stored per device like its width, applied as
// an attribute of the root element so the stylesheet hides it before any render.
import { readText, writeText } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";

const HIDDEN = "hidden";

export function readSidebarHidden(): boolean {
  return readText(STORAGE_KEYS.sidebarHidden) === HIDDEN;
}

export function storeSidebarHidden(hidden: boolean): void {
  writeText(STORAGE_KEYS.sidebarHidden, hidden ? HIDDEN : "shown");
}

export function applySidebarHidden(hidden: boolean, root = document.documentElement): void {
  if (hidden) root.dataset.sidebar = HIDDEN;
  else delete root.dataset.sidebar;
}
