// What the connection settings do with what the user typed: read the saved
// connection, save a new one, remove the token. The settings dialog draws the form.

import type { ChangeLog } from "../core/changeLog";
import type { HostInvoker } from "../core/hostInvoker";
import { trimText } from "../core/text";
import { clearToken, readServerUrl, readToken, saveServerUrl, saveToken } from "./connection";
import { checkServerUrl } from "./serverUrl";
import { forgetSetAside } from "./syncOnce";

export type FormMessage = { text: string; kind: "ok" | "error" } | null;

export interface TokenState {
  /** "saved (n characters)" or "not set"; the token itself is never shown. */
  status: string;
  saved: boolean;
}

export interface SavedConnection {
  url: string;
  token: TokenState;
  message: FormMessage;
}

export function tokenState(token: string | null): TokenState {
  return token ? { status: `saved (${token.length} characters)`, saved: true } : NO_TOKEN;
}

const NO_TOKEN: TokenState = { status: "not set", saved: false };

const failure = (text: string): FormMessage => ({ text, kind: "error" });

/** The form's starting values; `storeName` names where the token lives. */
export async function loadConnection(
  log: ChangeLog,
  invoke: HostInvoker,
  storeName: string,
): Promise<SavedConnection> {
  const url = (await readServerUrl(log).catch(() => null)) ?? "";
  try {
    return { url, token: tokenState(await readToken(invoke)), message: null };
  } catch {
    return { url, token: NO_TOKEN, message: failure(`Could not read ${storeName}.`) };
  }
}

export type SaveOutcome =
  | { saved: true; url: string; token: TokenState; message: FormMessage }
  | { saved: false; message: FormMessage };

/**
 * Checks and saves the URL and, when one was typed, the token. On success the
 * caller clears the token field, shows the message and runs a manual sync.
 */
export async function saveConnection(
  log: ChangeLog,
  invoke: HostInvoker,
  input: { url: string; token: string },
  current: TokenState,
): Promise<SaveOutcome> {
  const checked = checkServerUrl(input.url);
  if ("error" in checked) return { saved: false, message: failure(checked.error) };
  const token = trimText(input.token);
  if (!token && !current.saved)
    return { saved: false, message: failure("Enter the access token.") };
  try {
    const previous = await readServerUrl(log);
    // Another server knows nothing of this device: send it everything (what the old one
    // refused too) and pull from its beginning, or the old cursor would skip part of its
    // stream. Done before the URL is saved, so an interrupted save starts over again.
    if (previous && previous !== checked.url) {
      await log.resetSync();
      await forgetSetAside(log);
    }
    await saveServerUrl(log, checked.url);
    if (token) await saveToken(invoke, token);
  } catch {
    return { saved: false, message: failure("Could not save the settings.") };
  }
  return {
    saved: true,
    url: checked.url,
    token: token ? tokenState(token) : current,
    message: { text: "Saved.", kind: "ok" },
  };
}

export async function removeToken(
  invoke: HostInvoker,
): Promise<{ token: TokenState; message: FormMessage } | { message: FormMessage }> {
  try {
    await clearToken(invoke);
    return { token: NO_TOKEN, message: null };
  } catch {
    return { message: failure("Could not remove the token.") };
  }
}
