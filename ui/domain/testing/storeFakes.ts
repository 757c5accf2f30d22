// Recording stand-ins for the store's reminder scheduler and sync runner, so
// tests can check when the store calls them.
import type { ReminderScheduler, SyncHooks, SyncRunnerFactory } from "../store/collaborators";
import type { State } from "../entities";

export type ReminderCall = ["apply", State] | ["reconcile"] | ["stop"];

export function recordingReminders(apply: (state: State) => Promise<void> = async () => {}) {
  const calls: ReminderCall[] = [];
  const scheduler: ReminderScheduler = {
    apply: (state) => {
      calls.push(["apply", state]);
      return apply(state);
    },
    reconcile: () => void calls.push(["reconcile"]),
    stop: () => void calls.push(["stop"]),
  };
  const applied = () => calls.filter((call) => call[0] === "apply").map((call) => call[1]);
  return { scheduler, calls, applied };
}

export function recordingSync() {
  const calls: string[] = [];
  let hooks: SyncHooks | null = null;
  const factory: SyncRunnerFactory = (given) => {
    hooks = given;
    return {
      trigger: () => void calls.push("trigger"),
      runNow: async (manual = false) => void calls.push(manual ? "runNow manual" : "runNow"),
      cancel: () => void calls.push("cancel"),
    };
  };
  return {
    factory,
    calls,
    hooks: (): SyncHooks => {
      if (!hooks) throw new Error("the store made no sync runner");
      return hooks;
    },
  };
}

/**
 * Lets real I/O (the bridge) and promises run until the condition holds.
 * Works under fake timers, which leave setImmediate alone when asked.
 */
export async function until(condition: () => boolean, turns = 20_000): Promise<void> {
  for (let turn = 0; turn < turns; turn++) {
    if (condition()) return;
    await new Promise((resolve) => setImmediate(resolve));
  }
  throw new Error("condition not reached");
}
