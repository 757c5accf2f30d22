// The window events the store follows: focus, and the page becoming visible.

export interface WindowHandlers {
  onFocus(): void;
  onVisible(): void;
}

/** Returns the function that stops listening; outside a page it does nothing. */
export function watchWindow({ onFocus, onVisible }: WindowHandlers): () => void {
  if (typeof window === "undefined" || typeof document === "undefined") return () => undefined;
  const visibility = () => {
    if (document.visibilityState === "visible") onVisible();
  };
  window.addEventListener("focus", onFocus);
  document.addEventListener("visibilitychange", visibility);
  return () => {
    window.removeEventListener("focus", onFocus);
    document.removeEventListener("visibilitychange", visibility);
  };
}
