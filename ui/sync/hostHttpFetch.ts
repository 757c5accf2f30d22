// The host's HTTP client (http_fetch), which alone may reach the sync server; the
// host enforces the request's time limit.

import { asError } from "../core/failure";
import { hostInvoker, type HostInvoker } from "../core/hostInvoker";
import { plainFetchError } from "./fetchErrors";
import type { HttpFetch } from "./httpFetch";

export function hostHttpFetch(invoke: HostInvoker = hostInvoker): HttpFetch {
  return async ({ url, method, headers, body, timeoutMs }) => {
    try {
      const id = crypto.randomUUID();
      return await invoke("http_fetch", { id, url, method, headers, body, timeoutMs });
    } catch (reason) {
      throw new Error(plainFetchError(asError(reason).message, url), { cause: reason });
    }
  };
}
