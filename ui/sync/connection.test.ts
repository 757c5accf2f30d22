// Runs against the real keyring through the bridge: the test command provides a
// private session bus with an unlocked Secret Service (scripts/with-keyring.sh).
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import { openChangeLog, type ChangeLog } from "../core/changeLog";
import { DatabaseClient } from "../core/dbClient";
import {
  clearToken,
  credentialStoreName,
  readServerUrl,
  readToken,
  saveServerUrl,
  saveToken,
  syncConnection,
} from "./connection";

let host: BridgeHost;
let log: ChangeLog;

describe("sync connection", () => {
  beforeEach(async () => {
    host = startBridge();
    log = await openChangeLog(new DatabaseClient(host.invoke));
    await clearToken(host.invoke);
  });
  afterEach(async () => {
    await clearToken(host.invoke);
    await host.close();
  });

  it("keeps the token in the keyring exactly as given, replacing it on save", async () => {
    await expect(readToken(host.invoke)).resolves.toBeNull();
    await saveToken(host.invoke, " ");
    await expect(readToken(host.invoke)).resolves.toBe(" ");
    await saveToken(host.invoke, "tøken-2");
    await expect(readToken(host.invoke)).resolves.toBe("tøken-2");
    await clearToken(host.invoke);
    await clearToken(host.invoke);
    await expect(readToken(host.invoke)).resolves.toBeNull();
  });

  it("passes the host's message on unchanged", async () => {
    const error = await saveToken(host.invoke, "").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe("The token is empty");
  });

  it("is there only with both a server URL and a token", async () => {
    await expect(syncConnection(log, host.invoke)).resolves.toBeNull();
    await saveToken(host.invoke, "secret");
    await expect(syncConnection(log, host.invoke)).resolves.toBeNull();
    await saveServerUrl(log, "http://localhost:8080");
    await expect(readServerUrl(log)).resolves.toBe("http://localhost:8080");
    await expect(syncConnection(log, host.invoke)).resolves.toEqual({
      url: "http://localhost:8080",
      token: "secret",
    });
    await clearToken(host.invoke);
    await expect(syncConnection(log, host.invoke)).resolves.toBeNull();
    await saveToken(host.invoke, "secret");
    await saveServerUrl(log, "");
    await expect(syncConnection(log, host.invoke)).resolves.toBeNull();
  });

  it("does not ask for the token without a server URL", async () => {
    const before = host.calls.length;
    await syncConnection(log, host.invoke);
    expect(host.calls.slice(before).map((c) => c.cmd)).not.toContain("get_token");
  });
});

describe("credentialStoreName", () => {
  it.each([
    ["mac", "Mozilla/5.0 (Macintosh)", "the macOS Keychain"],
    ["other", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows Credential Manager"],
    ["other", "Mozilla/5.0 (X11; Linux x86_64)", "the system keyring"],
  ] as const)("on %s (%s) is %s", (platform, userAgent, name) => {
    expect(credentialStoreName(platform, userAgent)).toBe(name);
  });
});
