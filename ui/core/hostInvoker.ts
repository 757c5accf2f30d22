// Calls one named host command with a JSON object of arguments.
// Inside the app's web view the host answers through the "tallyfern" message
// channel: the page posts {cmd, args} as JSON text and the reply is JSON text.
// Browser tests serve the page from a local test host that relays commands to
// the real host code; only builds made for that carry the relay at all.
import type {
  HostArgList,
  HostCommand,
  HostInvoker,
  HostResult,
  HostTransport,
} from "./hostCommands";

export type { HostInvoker, HostTransport } from "./hostCommands";

interface ReplyChannel {
  postMessage(message: string): Promise<string>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { tallyfern?: ReplyChannel } };
  }
}

function nativeChannel(): ReplyChannel | undefined {
  return typeof window === "undefined" ? undefined : window.webkit?.messageHandlers?.tallyfern;
}

/** True when the page runs inside the desktop app's web view. */
export function insideHost(): boolean {
  return nativeChannel() !== undefined;
}

/** Set only by the browser-test build; the shipped interface never looks for a relay. */
const RELAY_BUILD = import.meta.env?.VITE_TALLYFERN_RELAY === "1";
export const RELAY_MARKER_PATH = "/__tallyfern_relay";
export const RELAY_PATH = "/__tallyfern_relay/host";
export const RELAY_MARKER = "tallyfern-test-relay";
export const RELAY_TOKEN_HEADER = "X-Tallyfern-Relay";

let relayToken: Promise<string | null> | null = null;

/** The test host's token, when the page came from a test host on the loopback address. */
function findRelay(): Promise<string | null> {
  relayToken ??= (async () => {
    if (location.protocol !== "http:" || location.hostname !== "127.0.0.1") return null;
    try {
      const reply = await fetch(RELAY_MARKER_PATH, { cache: "no-store" });
      if (!reply.ok) return null;
      const marker = (await reply.json()) as { relay?: unknown; token?: unknown };
      return marker.relay === RELAY_MARKER && typeof marker.token === "string"
        ? marker.token
        : null;
    } catch {
      return null;
    }
  })();
  return relayToken;
}

async function relayInvoke(token: string, cmd: string, args: object): Promise<unknown> {
  const reply = await fetch(RELAY_PATH, {
    method: "POST",
    headers: { "Content-Type": "application/json", [RELAY_TOKEN_HEADER]: token },
    body: JSON.stringify({ cmd, args }),
  });
  const answer = (await reply.json()) as { ok?: unknown; err?: string };
  // The host fails with plain strings; the relay keeps that.
  if ("err" in answer) throw answer.err;
  return answer.ok;
}

const send: HostTransport = async (cmd, args) => {
  const channel = nativeChannel();
  if (channel) return JSON.parse(await channel.postMessage(JSON.stringify({ cmd, args })));
  const token = RELAY_BUILD ? await findRelay() : null;
  if (token === null) throw new Error(`Host command ${cmd} is not available outside the app`);
  return relayInvoke(token, cmd, args);
};

/** Types a transport: the host answers each command as its entry in HostCommands says. */
export function typedInvoker(transport: HostTransport): HostInvoker {
  return <C extends HostCommand>(cmd: C, ...[args]: HostArgList<C>) =>
    transport(cmd, args ?? {}) as Promise<HostResult<C>>;
}

/** An invoker seen as its untyped wire, for test doubles that stand in front of it. */
export function transportOf(invoke: HostInvoker): HostTransport {
  return invoke as unknown as HostTransport;
}

/** The host's own command call; fails in a page that runs outside the app. */
export const hostInvoker: HostInvoker = typedInvoker(send);
