import { describe, expect, it } from "vitest";
import {
  checkServerUrl,
  FULL_URL_MESSAGE,
  HTTPS_ONLY_MESSAGE,
  REACHABLE_SERVERS,
} from "./serverUrl";
import { HOSTED_SYNC_HOST, PRIVATE_NETWORK_DOMAIN } from "./syncHosts";

const privateHost = `box.my-net.${PRIVATE_NETWORK_DOMAIN}`;

describe("checkServerUrl", () => {
  it.each([
    ["http://localhost:8080", "http://localhost:8080"],
    ["  http://127.0.0.1:9/base///  ", "http://127.0.0.1:9/base"],
    ["HTTP://LOCALHOST", "HTTP://LOCALHOST"],
    [`https://${privateHost}/`, `https://${privateHost}`],
    [
      `https://${privateHost.toUpperCase()}/sync-root`,
      `https://${privateHost.toUpperCase()}/sync-root`,
    ],
    [`https://${HOSTED_SYNC_HOST}`, `https://${HOSTED_SYNC_HOST}`],
  ])("accepts %j as %j", (input, url) => {
    expect(checkServerUrl(input)).toEqual({ url });
  });

  it.each([
    ["", FULL_URL_MESSAGE],
    ["localhost:8080", FULL_URL_MESSAGE],
    ["ftp://localhost", FULL_URL_MESSAGE],
    ["https://user@" + privateHost, FULL_URL_MESSAGE],
    [`https://${privateHost}/?q=1`, FULL_URL_MESSAGE],
    [`https://${privateHost}/#top`, FULL_URL_MESSAGE],
    ["https://exa mple.com", FULL_URL_MESSAGE],
    ["http://example.com", HTTPS_ONLY_MESSAGE],
    ["http://192.168.1.5:8080", HTTPS_ONLY_MESSAGE],
    ["https://localhost:8443", `Use http:// for localhost. ${REACHABLE_SERVERS}`],
    ["https://127.0.0.1", `Use http:// for 127.0.0.1. ${REACHABLE_SERVERS}`],
    [`https://${HOSTED_SYNC_HOST}:443`, `Use https://${HOSTED_SYNC_HOST} without a port.`],
    [`https://${privateHost}:8443`, "Use the Tailscale URL without a port."],
    ["https://example.com", REACHABLE_SERVERS],
    [`https://${PRIVATE_NETWORK_DOMAIN}`, REACHABLE_SERVERS],
    [`https://evil.com/.${PRIVATE_NETWORK_DOMAIN}`, REACHABLE_SERVERS],
    [`https://box_1.${PRIVATE_NETWORK_DOMAIN}`, REACHABLE_SERVERS],
  ])("refuses %j", (input, error) => {
    expect(checkServerUrl(input)).toEqual({ error });
  });
});
