// Which server URLs the connection settings accept: exactly those the host's
// allow-list lets the app reach.

import { trimText } from "../core/text";
import { HOSTED_SYNC_HOST, PRIVATE_NETWORK_DOMAIN } from "./syncHosts";

export const EXAMPLE_PRIVATE_URL = `https://tallyfern.your-tailnet.${PRIVATE_NETWORK_DOMAIN}`;

export const FULL_URL_MESSAGE = `Enter the full server URL, for example ${EXAMPLE_PRIVATE_URL}`;
export const HTTPS_ONLY_MESSAGE = "Use an https:// URL (http is only allowed for localhost)";
export const REACHABLE_SERVERS =
  `Tallyfern can sync with https://${HOSTED_SYNC_HOST}, a Tailscale https URL such as ` +
  `${EXAMPLE_PRIVATE_URL}, or http://localhost or http://127.0.0.1 on any port.`;

const URL_SHAPE = /^(https?):\/\/([^/:?#@\s]+)(:\d+)?(\/[^?#\s]*)?$/i;
const LOOPBACK = new Set(["localhost", "127.0.0.1"]);

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

const PRIVATE_HOST = new RegExp(`^([a-z0-9-]+\\.)+${escapeRegExp(PRIVATE_NETWORK_DOMAIN)}$`);

export type ServerUrlCheck = { url: string } | { error: string };

/** The URL to save (trimmed, trailing slashes removed), or why it cannot be used. */
export function checkServerUrl(input: string): ServerUrlCheck {
  const trimmed = trimText(input);
  const shape = URL_SHAPE.exec(trimmed);
  if (!shape) return { error: FULL_URL_MESSAGE };
  const [, schemeText = "", hostText = "", port] = shape;
  const scheme = schemeText.toLowerCase();
  const host = hostText.toLowerCase();
  const hasPort = port !== undefined;
  if (scheme === "http" && !LOOPBACK.has(host)) return { error: HTTPS_ONLY_MESSAGE };

  const url = trimmed.replace(/\/+$/, "");
  try {
    new URL(url);
  } catch {
    return { error: FULL_URL_MESSAGE };
  }

  if (LOOPBACK.has(host)) {
    return scheme === "http" ? { url } : { error: `Use http:// for ${host}. ${REACHABLE_SERVERS}` };
  }
  if (host === HOSTED_SYNC_HOST) {
    return hasPort ? { error: `Use https://${HOSTED_SYNC_HOST} without a port.` } : { url };
  }
  if (PRIVATE_HOST.test(host)) {
    return hasPort ? { error: "Use the Tailscale URL without a port." } : { url };
  }
  return { error: REACHABLE_SERVERS };
}
