// The seam between navigation or closing and the page editors' pending saves:
// open page views register here, every save they start is tracked, and leaving
// a page or closing the window waits for (or gives up) what is pending.

export interface PageSaveEntry {
  /** Writes whatever is waiting for its pause now. */
  flush(): void;
  /** Whether the last save failed (and the view still holds the unsaved edits). */
  failed(): boolean;
  /** Drops the unsaved edits of a failed save. */
  discard(): void;
}

/** Asks whether to give up failed saves; calls `proceed` when the user agrees. */
export type SaveAsker = (proceed: () => void) => void;

export const FLUSH_TIMEOUT_MS = 2000;

const entries = new Set<PageSaveEntry>();
const pending = new Set<Promise<unknown>>();
let asker: SaveAsker | null = null;

export function register(entry: PageSaveEntry): () => void {
  entries.add(entry);
  return () => entries.delete(entry);
}

export function trackSave<T>(save: Promise<T>): Promise<T> {
  pending.add(save);
  const settled = () => pending.delete(save);
  save.then(settled, settled);
  return save;
}

export function setAsk(ask: SaveAsker): () => void {
  asker = ask;
  return () => {
    if (asker === ask) asker = null;
  };
}

export function hasFailedSave(): boolean {
  return [...entries].some((entry) => entry.failed());
}

/** Runs a navigation away from a page, asking first when a save failed. */
export function leave(navigate: () => void): void {
  const ask = asker;
  if (ask === null || !hasFailedSave()) {
    navigate();
    return;
  }
  ask(() => {
    for (const entry of entries) if (entry.failed()) entry.discard();
    navigate();
  });
}

/** Writes every open page now and waits for the saves in flight, within the timeout. */
export function flushAll(timeoutMs = FLUSH_TIMEOUT_MS): Promise<"saved" | "timeout"> {
  for (const entry of entries) {
    try {
      entry.flush();
    } catch {
      // One view failing to flush must not keep the others from writing.
    }
  }
  if (pending.size === 0) return Promise.resolve("saved");
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve("timeout"), timeoutMs);
    const all = [...pending].map((save) => save.then(noop, noop));
    void Promise.all(all).then(() => {
      clearTimeout(timer);
      resolve("saved");
    });
  });
}

function noop(): void {}
