// Runs sync exchanges one at a time: requests during a run collapse into one
// debounced follow-up, and a failed run drops it until the next trigger.

export interface SyncRunner {
  /** (Re)starts the debounce; when it fires, runs (not manual). */
  trigger(): void;
  /** Runs at once, or once more after the run in progress; never rejects. */
  runNow(manual?: boolean): Promise<void>;
  /** Drops a pending debounce. */
  cancel(): void;
}

export interface SyncRunnerOptions {
  debounceMs: number;
  run: (manual: boolean) => Promise<void>;
  /** A failed run; `manual` tells a run the user asked for from an automatic one. */
  onError: (error: unknown, manual: boolean) => void;
}

export function createSyncRunner({ debounceMs, run, onError }: SyncRunnerOptions): SyncRunner {
  let running = false;
  let pending = false;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };

  const trigger = () => {
    cancel();
    timer = setTimeout(() => {
      timer = undefined;
      void runNow(false);
    }, debounceMs);
  };

  const runNow = async (manual = false) => {
    if (running) {
      pending = true;
      return;
    }
    running = true;
    let succeeded = true;
    try {
      await run(manual);
    } catch (error) {
      succeeded = false;
      onError(error, manual);
    } finally {
      running = false;
      const again = pending && succeeded;
      pending = false;
      if (again) trigger();
    }
  };

  return { trigger, runNow, cancel };
}
