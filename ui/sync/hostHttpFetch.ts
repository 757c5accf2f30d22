// The host's HTTP client (http_fetch), which alone may reach the sync server.

import { hostInvoker, type HostInvoker } from "../core/hostInvoker";
import type { HttpFetch, HttpResponse } from "./httpFetch";

export function hostHttpFetch(invoke: HostInvoker = hostInvoker): HttpFetch {
  return async ({ url, method, headers, body, timeoutMs, signal }) => {
    const id = crypto.randomUUID();
    const cancel = () => void invoke("http_fetch_cancel", { id }).catch(() => undefined);
    signal?.addEventListener("abort", cancel, { once: true });
    try {
      return (await invoke("http_fetch", {
        id,
        url,
        method,
        headers,
        body,
        timeoutMs,
      })) as HttpResponse;
    } catch (reason) {
      throw reason instanceof Error ? reason : new Error(String(reason));
    } finally {
      signal?.removeEventListener("abort", cancel);
    }
  };
}
