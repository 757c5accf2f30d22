// The store's sync runner: one exchange at a time, 2000 ms after the last
// edit, through the host's token store and HTTP client.

import { failureMessage } from "../core/failure";
import { hostInvoker, type HostInvoker } from "../core/hostInvoker";
import { hostHttpFetch } from "./hostHttpFetch";
import type { HttpFetch } from "./httpFetch";
import { createSyncRunner, type SyncRunner } from "./runner";
import { runSync, type SyncHooks } from "./runSync";

export const SYNC_DEBOUNCE_MS = 2000;

export function hostSyncRunner(
  invoke: HostInvoker = hostInvoker,
  httpFetch: HttpFetch = hostHttpFetch(invoke),
): (hooks: SyncHooks) => SyncRunner {
  return (hooks) =>
    createSyncRunner({
      debounceMs: SYNC_DEBOUNCE_MS,
      run: (manual) => runSync({ ...hooks, invoke, httpFetch }, manual),
      onError: (error, manual) => hooks.failed(failureMessage(error, "Sync failed"), manual),
    });
}
