// The two long-lived helpers that the store owns: the reminder scheduler and
// the sync runner. The store drives them only through these interfaces.
import type { SyncRunner } from "../sync/runner";
import type { SyncHooks } from "../sync/runSync";
import type { State } from "../domain/entities";

export interface ReminderScheduler {
  /** Takes every reloaded state; the store never lets two hand-overs overlap. */
  apply(state: State): Promise<void>;
  /** Re-checks the armed reminders against the latest state and the time. */
  reconcile(): void;
  stop(): void;
}

export type { SyncHooks, SyncRunner };

/** Called once by the store; `hostSyncRunner` makes the real one. */
export type SyncRunnerFactory = (hooks: SyncHooks) => SyncRunner;
