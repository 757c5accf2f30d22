import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { Change } from "../core/change";
import { openChangeLog, type ChangeLog } from "../core/changeLog";
import { DatabaseClient } from "../core/dbClient";
import { createHlcClock } from "../core/hlc";
import type { HttpRequest, HttpResponse } from "./httpFetch";
import { SyncClockAheadError, syncOnce, SyncRejectedError } from "./syncOnce";

let host: BridgeHost;
let log: ChangeLog;

beforeEach(async () => {
  host = startBridge();
  log = await openChangeLog(new DatabaseClient(host.invoke));
});
afterEach(() => host.close());

const stamp = (ms: number, node = "local") => `${String(ms).padStart(13, "0")}-0000-${node}`;
const task = (ms: number, value: Change["value"] = `title ${ms}`, node = "local"): Change => ({
  entity: "task",
  id: `t${ms}`,
  field: "title",
  value,
  hlc: stamp(ms, node),
});
const content = (ms: number, page: string, value: string): Change => ({
  entity: "page",
  id: page,
  field: "content",
  value,
  hlc: stamp(ms),
});

interface Sent {
  url: string;
  headers: Record<string, string>;
  cursor: number | null;
  changes: Change[];
  rawBody: string;
}

/** A scripted server: answers each request with the function's reply. */
function server(answer: (sent: Sent, index: number) => Partial<HttpResponse> & { json?: unknown }) {
  const sent: Sent[] = [];
  const fetch = async (request: HttpRequest): Promise<HttpResponse> => {
    const body = JSON.parse(request.body) as { cursor: number | null; changes: Change[] };
    const entry = { url: request.url, headers: request.headers, ...body, rawBody: request.body };
    sent.push(entry);
    const reply = answer(entry, sent.length - 1);
    const status = reply.status ?? 200;
    return {
      status,
      ok: status >= 200 && status < 300,
      body: reply.body ?? JSON.stringify(reply.json ?? { changes: [], cursor: sent.length }),
    };
  };
  return { fetch, sent };
}

const connection = { url: "http://localhost:8080", token: "secret" };
const clock = () => createHlcClock("local", () => 1000);
const syncedHlcs = async () =>
  (await log.all()).map((c) => c.hlc).filter((h) => !unsyncedSet.has(h));
let unsyncedSet = new Set<string>();
const refreshUnsynced = async () =>
  (unsyncedSet = new Set((await log.unsynced()).map((c) => c.hlc)));

describe("syncOnce", () => {
  it("pulls with an empty push, stores what comes back and saves the cursor", async () => {
    await log.setCursor(7);
    const remote = task(50, "from elsewhere", "other");
    const { fetch, sent } = server(() => ({ json: { changes: [remote], cursor: 9, extra: 1 } }));
    const c = clock();
    await expect(syncOnce(log, connection, fetch, c)).resolves.toEqual({ pushed: 0, pulled: 1 });

    expect(sent).toHaveLength(1);
    expect(sent[0]!.url).toBe("http://localhost:8080/sync");
    expect(sent[0]!.headers).toEqual({
      "content-type": "application/json",
      Authorization: "Bearer secret",
    });
    expect(sent[0]!.rawBody).toBe('{"cursor":7,"changes":[]}');
    expect(await log.all()).toEqual([remote]);
    await expect(log.unsynced()).resolves.toEqual([]);
    await expect(log.cursor()).resolves.toBe(9);
    // the pulled stamp advanced the clock
    expect(c.tick() > remote.hlc).toBe(true);
  });

  it("sends changes in wire order and posts to /sync whatever trailing slashes the URL has", async () => {
    await log.append([task(1)]);
    const { fetch, sent } = server(() => ({}));
    await syncOnce(log, { ...connection, url: "http://localhost:8080/base///" }, fetch, clock());
    expect(sent[0]!.url).toBe("http://localhost:8080/base/sync");
    expect(sent[0]!.rawBody).toBe(
      `{"cursor":null,"changes":[{"entity":"task","id":"t1","field":"title","value":"title 1","hlc":"${stamp(1)}"}]}`,
    );
  });

  it("pushes 1200 changes in three requests, each carrying the cursor of the one before", async () => {
    await log.append(Array.from({ length: 1200 }, (_, i) => task(i + 1)));
    const { fetch, sent } = server((_, i) => ({ json: { changes: [], cursor: 100 + i } }));
    await expect(syncOnce(log, connection, fetch, clock())).resolves.toEqual({
      pushed: 1200,
      pulled: 0,
    });
    expect(sent.map((s) => [s.changes.length, s.cursor])).toEqual([
      [500, null],
      [500, 100],
      [200, 101],
    ]);
    await expect(log.unsynced()).resolves.toEqual([]);
    await expect(log.cursor()).resolves.toBe(102);
  });

  it("never sends page content that newer content of the same page replaces", async () => {
    await log.append([content(1, "p1", "old"), content(2, "p1", "new"), task(3)]);
    const { fetch, sent } = server(() => ({}));
    await syncOnce(log, connection, fetch, clock());
    expect(sent[0]!.changes.map((c) => c.hlc)).toEqual([stamp(2), stamp(3)]);
    await expect(log.unsynced()).resolves.toEqual([]);
  });

  it("halves refused batches until the refused change is alone, then sets it aside", async () => {
    const changes = [task(1), task(2), task(3, "too large"), task(4)];
    await log.append(changes);
    const { fetch, sent } = server((request) =>
      request.changes.some((c) => c.value === "too large")
        ? { status: 413, body: "" }
        : { json: { changes: [], cursor: 5 } },
    );
    const error = await syncOnce(log, connection, fetch, clock()).catch((e: unknown) => e);

    expect(sent.map((s) => s.changes.map((c) => c.id))).toEqual([
      ["t1", "t2", "t3", "t4"],
      ["t1", "t2"],
      ["t3", "t4"],
      ["t3"],
      ["t4"],
    ]);
    expect(error).toBeInstanceOf(SyncRejectedError);
    const rejected = error as SyncRejectedError;
    expect(rejected.name).toBe("SyncRejectedError");
    expect(rejected.message).toBe(
      "The server refused 1 change (e.g. a page too large to sync); it stays on this device only. Everything else is synced.",
    );
    expect(rejected.rejected).toEqual([changes[2]]);
    expect(rejected.result).toEqual({ pushed: 3, pulled: 0 });
    await expect(log.unsynced()).resolves.toEqual([]);
    await expect(log.getMeta("rejectedHlcs")).resolves.toBe(JSON.stringify([stamp(3)]));

    // a full resync does not offer a set-aside change again
    await log.resetSync();
    const again = server(() => ({}));
    await syncOnce(log, connection, again.fetch, clock());
    expect(again.sent[0]!.changes.map((c) => c.id)).toEqual(["t1", "t2", "t4"]);
  });

  it("treats 400 invalid_change like 413 and words the message for several changes", async () => {
    await log.append([task(1, "bad"), task(2, "bad")]);
    const { fetch } = server(() => ({ status: 400, json: { reason: "invalid_change" } }));
    const error = (await syncOnce(log, connection, fetch, clock()).catch((e) => e)) as Error;
    expect(error.message).toBe(
      "The server refused 2 changes (e.g. a page too large to sync); they stay on this device only. Everything else is synced.",
    );
  });

  it("keeps only the last 1000 set-aside stamps, forgetting the oldest first", async () => {
    const previous = Array.from({ length: 999 }, (_, i) => stamp(10_000 + i));
    await log.setMeta("rejectedHlcs", JSON.stringify([...previous, 42]));
    await log.append([task(1), task(2)]);
    const { fetch } = server(() => ({ status: 413 }));
    await expect(syncOnce(log, connection, fetch, clock())).rejects.toThrow(SyncRejectedError);
    const kept = JSON.parse((await log.getMeta("rejectedHlcs"))!) as string[];
    expect(kept).toHaveLength(1000);
    expect(kept.slice(0, 1)).toEqual([previous[1]]);
    expect(kept.slice(-2)).toEqual([stamp(1), stamp(2)]);
  });

  it.each([
    [
      "a valid reason",
      401,
      JSON.stringify({ reason: "unauthorized" }),
      "Sync rejected by server: unauthorized",
    ],
    ["an HTML body", 401, "<html>nope</html>", "Sync failed: HTTP 401"],
    [
      "a reason of 41 characters",
      403,
      JSON.stringify({ reason: "a".repeat(41) }),
      "Sync failed: HTTP 403",
    ],
    ["a reason with capitals", 500, JSON.stringify({ reason: "Broken" }), "Sync failed: HTTP 500"],
    ["a pull answered 413", 413, "", "Sync failed: HTTP 413"],
    [
      "a pull refused as invalid_change",
      400,
      JSON.stringify({ reason: "invalid_change" }),
      "Sync rejected by server: invalid_change",
    ],
  ])(
    "fails with the server's refusal for %s, changing nothing",
    async (_, status, body, message) => {
      const { fetch } = server(() => ({ status, body }));
      await expect(syncOnce(log, connection, fetch, clock())).rejects.toThrow(message);
      await expect(log.cursor()).resolves.toBeNull();
    },
  );

  it.each([
    ["a text cursor", { changes: [], cursor: "9" }],
    ["a missing cursor", { changes: [] }],
    ["changes that are not a list", { changes: {}, cursor: 1 }],
    [
      "a change without a value",
      { changes: [{ entity: "task", id: "t", field: "title", hlc: stamp(5) }], cursor: 1 },
    ],
    ["a list body", []],
  ])("rejects a response with %s and stores nothing of that batch", async (_, json) => {
    await log.append([task(1)]);
    const { fetch } = server(() => ({ json }));
    await expect(syncOnce(log, connection, fetch, clock())).rejects.toThrow(
      "Sync failed: malformed response",
    );
    expect((await log.unsynced()).map((c) => c.hlc)).toEqual([stamp(1)]);
    await expect(log.cursor()).resolves.toBeNull();
  });

  it("fails as a malformed response, a SyntaxError, for a 2xx body that is not JSON", async () => {
    const { fetch } = server(() => ({ body: "not json" }));
    await expect(syncOnce(log, connection, fetch, clock())).rejects.toThrow(SyntaxError);
    await expect(syncOnce(log, connection, fetch, clock())).rejects.toThrow(
      /^Sync failed: malformed response$/,
    );
  });

  it("keeps earlier batches done when a later request fails", async () => {
    await log.append(Array.from({ length: 600 }, (_, i) => task(i + 1)));
    const { fetch } = server((_, i) =>
      i === 0 ? { json: { changes: [], cursor: 3 } } : { status: 502 },
    );
    await expect(syncOnce(log, connection, fetch, clock())).rejects.toThrow(
      "Sync failed: HTTP 502",
    );
    await expect(log.unsynced()).resolves.toHaveLength(100);
    await expect(log.cursor()).resolves.toBe(3);
  });

  it("drops pulled changes of unknown kinds or with malformed stamps, uncounted", async () => {
    const good = task(60, "ok", "other");
    const pulled = [
      { ...good, entity: "comment" },
      { ...good, hlc: "123-0001-abc" },
      good,
      { ...good, id: "t61", value: null, hlc: stamp(61, "other") },
    ];
    const { fetch } = server(() => ({ json: { changes: pulled, cursor: 1 } }));
    await expect(syncOnce(log, connection, fetch, clock())).resolves.toEqual({
      pushed: 0,
      pulled: 2,
    });
    expect((await log.all()).map((c) => c.hlc)).toEqual([good.hlc, stamp(61, "other")]);
  });

  describe("paging", () => {
    const remote = (i: number) => task(100 + i, `remote ${i}`, "other");

    it("keeps pulling within the run while the server says more, storing each page", async () => {
      await log.append([task(1)]);
      const { fetch, sent } = server((request) => {
        const at = request.cursor ?? 0;
        const page = [remote(at * 2), remote(at * 2 + 1)];
        return { json: { changes: at < 2 ? page : [remote(9)], cursor: at + 1, more: at < 2 } };
      });
      await expect(syncOnce(log, connection, fetch, clock())).resolves.toEqual({
        pushed: 1,
        pulled: 5,
      });
      expect(sent.map((s) => [s.cursor, s.changes.length])).toEqual([
        [null, 1],
        [1, 0],
        [2, 0],
      ]);
      await expect(log.cursor()).resolves.toBe(3);
      await expect(log.unsynced()).resolves.toEqual([]);
    });

    it("keeps the pages and cursor it got when the pull is cut off, and resumes there", async () => {
      const { fetch } = server((request, i) =>
        i === 2
          ? { status: 502 }
          : { json: { changes: [remote(i)], cursor: (request.cursor ?? 0) + 1, more: true } },
      );
      await expect(syncOnce(log, connection, fetch, clock())).rejects.toThrow(
        "Sync failed: HTTP 502",
      );
      expect((await log.all()).map((c) => c.value)).toEqual(["remote 0", "remote 1"]);
      await expect(log.cursor()).resolves.toBe(2);
      const resumed = server(() => ({ json: { changes: [], cursor: 2 } }));
      await syncOnce(log, connection, resumed.fetch, clock());
      expect(resumed.sent[0]!.cursor).toBe(2);
    });

    it("stops when a page that claims more moves nothing", async () => {
      const { fetch, sent } = server(() => ({ json: { changes: [], cursor: 4, more: true } }));
      await log.setCursor(4);
      await syncOnce(log, connection, fetch, clock());
      expect(sent).toHaveLength(1);
    });
  });

  describe("a clock ahead of the server's", () => {
    const serverTime = 1_000_000;
    const maxTime = serverTime + 86_400_000;
    const clockAhead = { status: 400, json: { reason: "clock_ahead", serverTime, maxTime } };
    /** Refuses every request carrying a stamp past maxTime, as the server does. */
    const strictServer = () =>
      server((request) =>
        request.changes.some((c) => Number(c.hlc.slice(0, 13)) > maxTime)
          ? clockAhead
          : { json: { changes: [], cursor: 1 } },
      );

    it("holds back the changes ahead, sends the rest, and says by how much", async () => {
      const threeDaysAhead = serverTime + 3 * 86_400_000;
      const changes = [task(10), task(threeDaysAhead), task(20), task(threeDaysAhead + 1)];
      await log.append(changes);
      const { fetch, sent } = strictServer();
      const error = await syncOnce(log, connection, fetch, clock()).catch((e: unknown) => e);
      expect(sent.map((s) => s.changes.length)).toEqual([4, 2]);
      expect(error).toBeInstanceOf(SyncClockAheadError);
      expect((error as Error).message).toBe(
        "This computer's clock is ahead of the server's by about 3 days; 2 changes will sync once it is right.",
      );
      expect((error as SyncClockAheadError).result).toEqual({ pushed: 2, pulled: 0 });
      // neither set aside nor marked synced: offered again next time
      expect((await log.unsynced()).map((c) => c.hlc)).toEqual([changes[1]!.hlc, changes[3]!.hlc]);
      await expect(log.getMeta("rejectedHlcs")).resolves.toBeNull();
      const later = server(() => ({}));
      await syncOnce(log, connection, later.fetch, clock());
      expect(later.sent[0]!.changes.map((c) => c.hlc)).toEqual([changes[1]!.hlc, changes[3]!.hlc]);
    });

    it("still pulls when everything it had to send is ahead, and holds back later batches too", async () => {
      const ahead = Array.from({ length: 700 }, (_, i) => task(maxTime + 1 + i));
      await log.append(ahead);
      const { fetch, sent } = strictServer();
      const error = (await syncOnce(log, connection, fetch, clock()).catch((e) => e)) as Error;
      expect(sent.map((s) => s.changes.length)).toEqual([500, 0]);
      expect(error.message).toBe(
        "This computer's clock is ahead of the server's by about 24 hours; 700 changes will sync once it is right.",
      );
      await expect(log.cursor()).resolves.toBe(1);
      await expect(log.unsynced()).resolves.toHaveLength(700);
    });

    it("reports the refusal when the server names no change of the request as ahead", async () => {
      await log.append([task(10)]);
      const { fetch, sent } = server(() => clockAhead);
      await expect(syncOnce(log, connection, fetch, clock())).rejects.toThrow(
        "Sync rejected by server: clock_ahead",
      );
      expect(sent).toHaveLength(1);
    });
  });

  it("prunes synced page content that newer content replaces", async () => {
    await log.append([content(1, "p1", "a")]);
    await log.markSynced([stamp(1)]);
    await log.append([content(2, "p1", "b")]);
    await syncOnce(log, connection, server(() => ({})).fetch, clock());
    expect((await log.all()).map((c) => c.hlc)).toEqual([stamp(2)]);
  });
});

void syncedHlcs;
void refreshUnsynced;
