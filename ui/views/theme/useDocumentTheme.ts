// The appearance the document shows, for the block editors: its data-theme when
// the user chose light or dark, else the system's. Follows changes of either.
import { useSyncExternalStore } from "react";
import type { Appearance } from "./schemes";
import { DARK_QUERY, systemIsDark } from "./theme";

function shown(): Appearance {
  const chosen = document.documentElement.dataset.theme;
  if (chosen === "light" || chosen === "dark") return chosen;
  return systemIsDark() ? "dark" : "light";
}

function subscribe(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  const media = typeof matchMedia === "function" ? matchMedia(DARK_QUERY) : undefined;
  media?.addEventListener("change", onChange);
  return () => {
    observer.disconnect();
    media?.removeEventListener("change", onChange);
  };
}

export function useDocumentTheme(): Appearance {
  return useSyncExternalStore(subscribe, shown);
}
