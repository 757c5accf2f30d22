// The HTTP client's failures in words a user can act on; the client library's
// own texts ("Failed to connect to … after 0 ms") never reach the screen.

const CONNECT = /resolve|connect|refused|reset|unreachable|network|no route|empty reply|recv|send/i;
const SECURE = /ssl|tls|certificate/i;

export function plainFetchError(message: string, url: string): string {
  let address: string;
  try {
    address = new URL(url).host;
  } catch {
    // The host refused the URL before any request; its message says why.
    return message;
  }
  if (message.startsWith("The request timed out")) {
    return `The sync server at ${address} did not answer in time`;
  }
  if (!message.startsWith("Request failed:")) return message;
  const detail = message.slice("Request failed:".length);
  if (SECURE.test(detail)) return `Can't make a secure connection to the sync server at ${address}`;
  if (CONNECT.test(detail)) return `Can't reach the sync server at ${address}`;
  return `Can't sync with the server at ${address}`;
}
