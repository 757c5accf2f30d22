// Work that can wait until the view has been painted once: what lies just out
// of view is drawn after what is in it.

/** Calls `callback` once the next frame has been painted; returns the cancel. */
export function afterFirstFrame(callback: () => void): () => void {
  let timer = 0;
  const frame = requestAnimationFrame(() => {
    timer = window.setTimeout(callback, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
