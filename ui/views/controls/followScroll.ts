// What a windowed list draws depends on where its scroller stands and how tall
// the window is: measure now and again whenever either changes.

/** Calls `update` now and on every scroll of `scroller` and resize of the window; returns the stop. */
export function followScroll(scroller: HTMLElement, update: () => void): () => void {
  update();
  scroller.addEventListener("scroll", update, { passive: true });
  window.addEventListener("resize", update);
  return () => {
    scroller.removeEventListener("scroll", update);
    window.removeEventListener("resize", update);
  };
}
