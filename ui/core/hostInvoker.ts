// Calls one named host command with a JSON object of arguments.
// Inside the app's web view the host answers through the "tallyfern" message
// channel: the page posts {cmd, args} as JSON text and the reply is JSON text.

export type HostInvoker = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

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

/** The host's own command call; fails in a page that runs outside the app. */
export const hostInvoker: HostInvoker = async (cmd, args = {}) => {
  const channel = nativeChannel();
  if (!channel) throw new Error(`Host command ${cmd} is not available outside the app`);
  const reply = await channel.postMessage(JSON.stringify({ cmd, args }));
  return JSON.parse(reply) as unknown;
};
