// Recording stand-ins for the store's reminder scheduler and sync runner, so
// tests can check when the store calls them.
import type { ReminderScheduler, SyncHooks, SyncRunnerFactory } from "./collaborators";
import type { State } from "../domain/entities";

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
 * Lets real I/O (the bridge) and promises run until the condition holds, for up
 * to `seconds` of real time. Works under fake timers: it waits on setImmediate,
 * which the tests leave alone, and reads the monotonic clock, which is never faked.
 */
export async function until(condition: () => boolean, seconds = 20): Promise<void> {
  const deadline = process.hrtime.bigint() + BigInt(seconds * 1e9);
  while (process.hrtime.bigint() < deadline) {
    if (condition()) return;
    await new Promise((resolve) => setImmediate(resolve));
  }
  if (!condition()) throw new Error("condition not reached");
}
