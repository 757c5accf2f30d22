// The sidebar's width: stored per device, limited by the window's width.
import { readText, writeText } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";

export const SIDEBAR_MIN = 220;
export const SIDEBAR_MAX = 420;
export const SIDEBAR_DEFAULT = 250;
export const SIDEBAR_STEP = 16;
export const SIDEBAR_BIG_STEP = 48;
const WINDOW_SHARE = 0.45;

export function sidebarLimit(windowWidth: number | undefined): number {
  if (windowWidth === undefined || !Number.isFinite(windowWidth)) return SIDEBAR_MAX;
  return Math.max(SIDEBAR_MIN, Math.min(SIDEBAR_MAX, Math.floor(windowWidth * WINDOW_SHARE)));
}

export function clampSidebarWidth(width: number, windowWidth: number | undefined): number {
  if (!Number.isFinite(width)) return SIDEBAR_DEFAULT;
  return Math.round(Math.max(SIDEBAR_MIN, Math.min(width, sidebarLimit(windowWidth))));
}

/** Only non-blank text reading as a number from 220 to 420 counts; anything else is 250. */
export function parseStoredWidth(text: string | null): number {
  if (text === null || text.trim() === "") return SIDEBAR_DEFAULT;
  const width = Number(text);
  if (!Number.isFinite(width) || width < SIDEBAR_MIN || width > SIDEBAR_MAX) return SIDEBAR_DEFAULT;
  return Math.round(width);
}

export function readSidebarWidth(): number {
  return parseStoredWidth(readText(STORAGE_KEYS.sidebarWidth));
}

export function storeSidebarWidth(width: number): void {
  writeText(STORAGE_KEYS.sidebarWidth, String(Math.round(width)));
}

export function applySidebarWidth(width: number, root = document.documentElement): void {
  root.style.setProperty("--sidebar-width", `${width}px`);
}
