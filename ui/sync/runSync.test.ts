import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import { withMemoryTokens } from "../../tests/support/memoryTokens";
import { openChangeLog, type ChangeLog } from "../core/changeLog";
import { DatabaseClient } from "../core/dbClient";
import { createHlcClock } from "../core/hlc";
import { saveServerUrl, saveToken } from "./connection";
import type { HttpFetch, HttpRequest } from "./httpFetch";
import { NO_CONNECTION_MESSAGE, runSync, type SyncRunContext } from "./runSync";

let host: BridgeHost;
let invoke: ReturnType<typeof withMemoryTokens>;
let log: ChangeLog;
let events: string[];
let requests: HttpRequest[];
let fullResync: boolean;
let open: boolean;

const stamp = (ms: number) => `${String(ms).padStart(13, "0")}-0000-node`;

function context(httpFetch: HttpFetch): SyncRunContext {
  return {
    opened: () => (open ? { log, clock: createHlcClock("node") } : null),
    invoke,
    httpFetch: async (request) => {
      requests.push(request);
      return httpFetch(request);
    },
    setSyncing: (syncing) => events.push(`syncing ${syncing}`),
    takeFullResync: () => {
      const wanted = fullResync;
      fullResync = false;
      return wanted;
    },
    setMessage: (message) => events.push(`message ${message}`),
    synced: () => events.push("synced"),
    failed: (message, manual) => events.push(`failed ${message} ${manual}`),
    reload: async () => {
      events.push("reload");
    },
  };
}

const accepting: HttpFetch = async () => ({
  status: 200,
  ok: true,
  body: JSON.stringify({ changes: [], cursor: 1 }),
});

beforeEach(async () => {
  host = startBridge();
  invoke = withMemoryTokens(host.invoke);
  log = await openChangeLog(new DatabaseClient(host.invoke));
  events = [];
  requests = [];
  fullResync = false;
  open = true;
});
afterEach(() => host.close());

async function connect() {
  await saveServerUrl(log, "http://localhost:9");
  await saveToken(invoke, "secret");
}

describe("a sync run", () => {
  it("does nothing before the database is open", async () => {
    open = false;
    await runSync(context(accepting), true);
    expect(events).toEqual([]);
  });

  it("asks for the settings only when the user asked to sync", async () => {
    await runSync(context(accepting), false);
    await runSync(context(accepting), true);
    expect(events).toEqual([
      "syncing true",
      "syncing false",
      "syncing true",
      `message ${NO_CONNECTION_MESSAGE}`,
      "syncing false",
    ]);
    expect(requests).toEqual([]);
  });

  it("clears the toast and reloads after a successful exchange", async () => {
    await connect();
    await runSync(context(accepting), false);
    expect(events).toEqual(["syncing true", "synced", "reload", "syncing false"]);
    expect(requests[0]!.headers.Authorization).toBe("Bearer secret");
  });

  it("resends everything and forgets the cursor on a full resync, once", async () => {
    await connect();
    await log.append([{ entity: "task", id: "t", field: "title", value: "a", hlc: stamp(1) }]);
    await runSync(context(accepting), false);
    fullResync = true;
    await runSync(context(accepting), true);
    await runSync(context(accepting), true);
    const sent = requests.map((r) => JSON.parse(r.body) as { cursor: unknown; changes: unknown[] });
    expect(sent.map((b) => [b.cursor, b.changes.length])).toEqual([
      [null, 1],
      [null, 1],
      [1, 0],
    ]);
  });

  it("reloads and shows the refusal when changes were set aside, and counts as done", async () => {
    await connect();
    await log.append([{ entity: "task", id: "t", field: "title", value: "a", hlc: stamp(1) }]);
    await runSync(
      context(async () => ({ status: 413, ok: false, body: "" })),
      false,
    );
    expect(events.slice(1, 3)).toEqual([
      "reload",
      "message The server refused 1 change (e.g. a page too large to sync); it stays on this device only. Everything else is synced.",
    ]);
  });

  it("fails with the exchange's error and still clears syncing", async () => {
    await connect();
    const failing = runSync(
      context(async () => ({ status: 500, ok: false, body: "" })),
      false,
    );
    await expect(failing).rejects.toThrow("Sync failed: HTTP 500");
    expect(events).toEqual(["syncing true", "syncing false"]);
  });
});
