// The two long-lived helpers that the store owns: the reminder scheduler and
// the sync runner. The store drives them only through these interfaces.
import type { SyncRunner } from "../../sync/runner";
import type { SyncHooks } from "../../sync/runSync";
import type { State } from "../entities";

export interface ReminderScheduler {
  /** Takes every reloaded state; the store never lets two hand-overs overlap. */
  apply(state: State): Promise<void>;
  /** Re-checks the armed reminders against the latest state and the time. */
  reconcile(): void;
  stop(): void;
}

export type { SyncHooks, SyncRunner };

/**
 * Called once by the store. The real one makes the runner with a 2000 ms
 * debounce and shows a failed run's message through `setMessage`.
 */
export type SyncRunnerFactory = (hooks: SyncHooks) => SyncRunner;

// Placeholders until the reminder scheduler and the sync runner are built:
// they do nothing, so the store runs without reminders and without sync.
// Later work replaces them with the real ones.

export const inactiveReminderScheduler: ReminderScheduler = {
  apply: () => Promise.resolve(),
  reconcile: () => undefined,
  stop: () => undefined,
};

export const inactiveSyncRunner: SyncRunnerFactory = () => ({
  trigger: () => undefined,
  runNow: () => Promise.resolve(),
  cancel: () => undefined,
});
