// The seam between navigation or closing and the page editors' pending saves.
// Pages have no editor yet, so nothing is ever pending: flushing settles at
// once and leaving goes ahead at once. The page view fills both in.

export function flushAll(): Promise<void> {
  return Promise.resolve();
}

/** Runs a navigation once pending page saves allow it. */
export function leave(apply: () => void): void {
  apply();
}
