// When the window is asked to close, let pending work finish (bounded), then
// destroy the window; on a Mac the host only hides it and the page keeps running.

import { hostInvoker, insideHost, type HostInvoker } from "../../core/hostInvoker";
import type { Platform } from "../../core/platform";

export const CLOSE_REQUESTED_EVENT = "tallyfern:close-requested";
export const FLUSH_LIMIT_MS = 2000;

export type Flush = () => Promise<unknown>;

/** Waits for `flush`, but never longer than `limitMs`; failures are swallowed. */
export function flushWithLimit(flush: Flush, limitMs = FLUSH_LIMIT_MS): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, limitMs);
    Promise.resolve()
      .then(flush)
      .catch(() => undefined)
      .finally(() => {
        clearTimeout(timer);
        resolve();
      });
  });
}

export function registerCloseHook(
  platform: Platform,
  flush: Flush,
  invoke: HostInvoker = hostInvoker,
): void {
  if (!insideHost()) return;
  window.addEventListener(CLOSE_REQUESTED_EVENT, (event) => {
    event.preventDefault();
    void flushWithLimit(flush).then(async () => {
      if (platform !== "mac") await invoke("window_destroy").catch(() => undefined);
    });
  });
}
