// The editor's theme: the document's data-theme when it says light or dark,
// else the system's colour scheme; it follows changes of either at once.
import { useSyncExternalStore } from "react";

const DARK = "(prefers-color-scheme: dark)";

function currentTheme(): "light" | "dark" {
  const chosen = document.documentElement.dataset.theme;
  if (chosen === "light" || chosen === "dark") return chosen;
  return window.matchMedia?.(DARK).matches ? "dark" : "light";
}

function subscribe(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  const media = window.matchMedia?.(DARK);
  media?.addEventListener("change", onChange);
  return () => {
    observer.disconnect();
    media?.removeEventListener("change", onChange);
  };
}

export function useEditorTheme(): "light" | "dark" {
  return useSyncExternalStore(subscribe, currentTheme);
}
