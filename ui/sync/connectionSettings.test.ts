import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import { withMemoryTokens } from "../../tests/support/memoryTokens";
import { openChangeLog, type ChangeLog } from "../core/changeLog";
import { DatabaseClient } from "../core/dbClient";
import type { HostInvoker } from "../core/hostInvoker";
import { readServerUrl, readToken, saveToken } from "./connection";
import { loadConnection, removeToken, saveConnection, tokenState } from "./connectionSettings";
import { HTTPS_ONLY_MESSAGE } from "./serverUrl";

let host: BridgeHost;
let invoke: ReturnType<typeof withMemoryTokens>;
let log: ChangeLog;

beforeEach(async () => {
  host = startBridge();
  invoke = withMemoryTokens(host.invoke);
  log = await openChangeLog(new DatabaseClient(host.invoke));
});
afterEach(() => host.close());

/** The token commands fail as a locked keyring would. */
const tokenFails = (): HostInvoker => {
  invoke.failTokens = true;
  return invoke;
};

describe("connection settings", () => {
  it("opens empty, then shows what was saved without showing the token", async () => {
    await expect(loadConnection(log, invoke, "the system keyring")).resolves.toEqual({
      url: "",
      token: { status: "not set", saved: false },
      message: null,
    });
    const outcome = await saveConnection(
      log,
      invoke,
      { url: "  http://localhost:8080/// ", token: "  abc123  " },
      tokenState(null),
    );
    expect(outcome).toEqual({
      saved: true,
      url: "http://localhost:8080",
      token: { status: "saved (6 characters)", saved: true },
      message: { text: "Saved.", kind: "ok" },
    });
    await expect(readToken(invoke)).resolves.toBe("abc123");
    await expect(loadConnection(log, invoke, "the system keyring")).resolves.toMatchObject({
      url: "http://localhost:8080",
      token: { status: "saved (6 characters)", saved: true },
    });
  });

  it("keeps the saved token when the token field is left empty", async () => {
    await saveToken(invoke, "kept");
    const outcome = await saveConnection(
      log,
      invoke,
      { url: "http://127.0.0.1:9", token: "   " },
      tokenState("kept"),
    );
    expect(outcome).toMatchObject({ saved: true, token: { status: "saved (4 characters)" } });
    await expect(readToken(invoke)).resolves.toBe("kept");
  });

  it.each([
    ["a refused URL", { url: "http://example.com", token: "t" }, HTTPS_ONLY_MESSAGE],
    ["no token at all", { url: "http://localhost", token: " " }, "Enter the access token."],
  ])("saves nothing for %s", async (_, input, text) => {
    const outcome = await saveConnection(log, invoke, input, tokenState(null));
    expect(outcome).toEqual({ saved: false, message: { text, kind: "error" } });
    await expect(readServerUrl(log)).resolves.toBeNull();
  });

  it("reports a store that cannot be reached in its own words", async () => {
    await expect(loadConnection(log, tokenFails(), "the system keyring")).resolves.toMatchObject({
      message: { text: "Could not read the system keyring.", kind: "error" },
    });
    const outcome = await saveConnection(
      log,
      tokenFails(),
      { url: "http://localhost", token: "t" },
      tokenState(null),
    );
    expect(outcome).toEqual({
      saved: false,
      message: { text: "Could not save the settings.", kind: "error" },
    });
    // the URL saved before the failure stays saved
    await expect(readServerUrl(log)).resolves.toBe("http://localhost");
    await expect(removeToken(tokenFails())).resolves.toEqual({
      message: { text: "Could not remove the token.", kind: "error" },
    });
  });

  it("starts over with a different server, but not with the same one", async () => {
    const change = {
      entity: "task",
      id: "t",
      field: "title",
      value: "a",
      hlc: "0000000000001-0000-n",
    };
    await log.append([change]);
    const save = (url: string) =>
      saveConnection(log, invoke, { url, token: "t" }, tokenState(null));
    await save("http://localhost:1");
    await log.markSynced([change.hlc]);
    await log.setCursor(5);
    // the old server refused it: set aside
    await log.setMeta("rejectedHlcs", JSON.stringify([change.hlc]));

    await save("http://localhost:1/");
    await expect(log.cursor()).resolves.toBe(5);
    await expect(log.unsynced()).resolves.toEqual([]);
    await expect(log.getMeta("rejectedHlcs")).resolves.toBe(JSON.stringify([change.hlc]));

    await save("http://localhost:2");
    await expect(log.cursor()).resolves.toBeNull();
    await expect(log.unsynced()).resolves.toEqual([change]);
    // offered to the new server, which never refused it
    await expect(log.getMeta("rejectedHlcs")).resolves.toBe("[]");
  });

  it("removes the token", async () => {
    await saveToken(invoke, "gone");
    await expect(removeToken(invoke)).resolves.toEqual({
      token: { status: "not set", saved: false },
      message: null,
    });
    await expect(readToken(invoke)).resolves.toBeNull();
  });
});
