// The body of one sync run as the store starts it: connection check, full
// resync, the exchange, and what the user is told.

import type { ChangeLog } from "../core/changeLog";
import type { HlcClock } from "../core/hlc";
import type { HostInvoker } from "../core/hostInvoker";
import { syncConnection } from "./connection";
import type { HttpFetch } from "./httpFetch";
import { SyncClockAheadError, syncOnce, SyncRejectedError } from "./syncOnce";

export const NO_CONNECTION_MESSAGE = "Set the server URL and token in Settings to sync.";

/** What a run needs from the store. */
export interface SyncHooks {
  /** Null until the database is open. */
  opened(): { log: ChangeLog; clock: HlcClock } | null;
  /** Whether a full resync was asked for; asking clears the request. */
  takeFullResync(): boolean;
  setSyncing(syncing: boolean): void;
  /** Null clears the toast. */
  setMessage(message: string | null): void;
  /** A run ended well: the toast clears and the time is remembered. */
  synced(): void;
  /** A run failed; only a failed manual run keeps its message on screen. */
  failed(message: string, manual: boolean): void;
  reload(): Promise<void>;
}

export interface SyncRunContext extends SyncHooks {
  invoke: HostInvoker;
  httpFetch: HttpFetch;
}

export async function runSync(context: SyncRunContext, manual: boolean): Promise<void> {
  const opened = context.opened();
  if (!opened) return;
  context.setSyncing(true);
  try {
    if (context.takeFullResync()) await opened.log.resetSync();
    const connection = await syncConnection(opened.log, context.invoke);
    if (!connection) {
      if (manual) context.setMessage(NO_CONNECTION_MESSAGE);
      return;
    }
    try {
      await syncOnce(opened.log, connection, context.httpFetch, opened.clock);
    } catch (error) {
      // Everything else went through: show what stayed behind and why.
      if (!(error instanceof SyncRejectedError || error instanceof SyncClockAheadError))
        throw error;
      await context.reload();
      context.setMessage(error.message);
      return;
    }
    context.synced();
    await context.reload();
  } finally {
    context.setSyncing(false);
  }
}
