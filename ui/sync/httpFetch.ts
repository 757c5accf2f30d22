// The host's HTTP client as the sync exchange sees it. The page itself may not
// reach the network; the host sends the request, limited to allowed servers.

export interface HttpRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string;
  timeoutMs: number;
}

export interface HttpResponse {
  status: number;
  /** The status is 2xx. */
  ok: boolean;
  body: string;
}

export type HttpFetch = (request: HttpRequest) => Promise<HttpResponse>;
