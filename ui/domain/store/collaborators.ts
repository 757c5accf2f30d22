// The two long-lived helpers that the store owns: the reminder scheduler and
// the sync runner. The store drives them only through these interfaces.
import type { ChangeLog } from "../../core/changeLog";
import type { HlcClock } from "../../core/hlc";
import type { SyncRunner } from "../../sync/runner";
import type { State } from "../entities";

export interface ReminderScheduler {
  /** Takes every reloaded state; the store never lets two hand-overs overlap. */
  apply(state: State): Promise<void>;
  /** Re-checks the armed reminders against the latest state and the time. */
  reconcile(): void;
  stop(): void;
}

/** What a sync run needs from the store (the run body adds the host's commands and fetch). */
export interface SyncHooks {
  /** Null until the database is open. */
  opened(): { log: ChangeLog; clock: HlcClock } | null;
  /** Whether a full resync was asked for; asking clears the request. */
  takeFullResync(): boolean;
  setSyncing(syncing: boolean): void;
  /** Null clears the toast. */
  setMessage(message: string | null): void;
  reload(): Promise<void>;
}

export type { SyncRunner };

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
