// Where the sync connection lives: the server URL beside the change log, the
// token in the system's credential store behind the host.

import type { ChangeLog } from "../core/changeLog";
import type { HostArgList, HostResult } from "../core/hostCommands";
import { asError } from "../core/failure";
import type { HostInvoker } from "../core/hostInvoker";
import type { Platform } from "../core/platform";
import type { SyncConnection } from "./syncOnce";

const SERVER_URL_KEY = "serverUrl";

/** The host's message arrives unchanged as the error's message. */
async function tokenCall<C extends "get_token" | "set_token" | "clear_token">(
  invoke: HostInvoker,
  cmd: C,
  ...args: HostArgList<C>
): Promise<HostResult<C>> {
  try {
    return await invoke(cmd, ...args);
  } catch (reason) {
    throw asError(reason);
  }
}

export function readToken(invoke: HostInvoker): Promise<string | null> {
  return tokenCall(invoke, "get_token");
}

export async function saveToken(invoke: HostInvoker, token: string): Promise<void> {
  await tokenCall(invoke, "set_token", { token });
}

export async function clearToken(invoke: HostInvoker): Promise<void> {
  await tokenCall(invoke, "clear_token");
}

export function readServerUrl(log: ChangeLog): Promise<string | null> {
  return log.getMeta(SERVER_URL_KEY);
}

export function saveServerUrl(log: ChangeLog, url: string): Promise<void> {
  return log.setMeta(SERVER_URL_KEY, url);
}

/** Null unless both a server URL and a token are set. */
export async function syncConnection(
  log: ChangeLog,
  invoke: HostInvoker,
): Promise<SyncConnection | null> {
  const url = await readServerUrl(log);
  if (!url) return null;
  const token = await readToken(invoke);
  if (!token) return null;
  return { url, token };
}

/** How the interface names the token's store to the user. */
export function credentialStoreName(platform: Platform, userAgent = navigator.userAgent): string {
  if (platform === "mac") return "the macOS Keychain";
  return /windows/i.test(userAgent) ? "Windows Credential Manager" : "the system keyring";
}
