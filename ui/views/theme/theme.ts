// Light/dark mode and colour scheme, applied to the root element before the
// first render and again whenever the system's appearance changes.
import { STORAGE_KEYS } from "../controls/storageKeys";
import { readText, writeText } from "../controls/preferences";
import {
  SCHEME_IDS,
  SCHEME_PROPERTIES,
  schemeProperties,
  type Appearance,
  type SchemeId,
} from "./schemes";

export type ThemeMode = "system" | "light" | "dark";

export const DARK_QUERY = "(prefers-color-scheme: dark)";

let current: { mode: ThemeMode; scheme: SchemeId } = { mode: "system", scheme: "ember" };

/** The pair applied last. */
export function currentTheme(): { mode: ThemeMode; scheme: SchemeId } {
  return current;
}

/** Stores the pair as the device's choice and applies it. */
export function chooseTheme(mode: ThemeMode, scheme: SchemeId): void {
  writeText(STORAGE_KEYS.theme, mode);
  writeText(STORAGE_KEYS.scheme, scheme);
  applyTheme(mode, scheme);
}

export function readThemeMode(): ThemeMode {
  const stored = readText(STORAGE_KEYS.theme);
  return stored === "light" || stored === "dark" ? stored : "system";
}

export function readScheme(): SchemeId {
  const stored = readText(STORAGE_KEYS.scheme);
  return SCHEME_IDS.find((id) => id === stored) ?? "ember";
}

export function systemIsDark(): boolean {
  return typeof matchMedia === "function" && matchMedia(DARK_QUERY).matches;
}

export function effectiveAppearance(mode: ThemeMode): Appearance {
  if (mode === "system") return systemIsDark() ? "dark" : "light";
  return mode;
}

export function applyTheme(
  mode: ThemeMode,
  scheme: SchemeId,
  root = document.documentElement,
): void {
  current = { mode, scheme };
  if (mode === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", mode);
  for (const name of SCHEME_PROPERTIES) root.style.removeProperty(name);
  for (const [name, value] of schemeProperties(scheme, effectiveAppearance(mode))) {
    root.style.setProperty(name, value);
  }
}

/** Re-applies the remembered pair when the system switches appearance in "system" mode. */
export function followSystemAppearance(): void {
  if (typeof matchMedia !== "function") return;
  matchMedia(DARK_QUERY).addEventListener("change", () => {
    if (current.mode === "system") applyTheme(current.mode, current.scheme);
  });
}
