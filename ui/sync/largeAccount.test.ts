// A fresh device pulls a large account from the real server page by page, storing
// each page as it comes, with the memory of its host (and of the server) bounded by
// the page, not the account.
import { afterEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import { peakMemoryKiB, startSyncServer, type SyncServer } from "../../tests/support/syncServer";
import type { Change } from "../core/change";
import type { ChangeLog } from "../core/changeLog";
import { createHlcClock, formatHlc } from "../core/hlc";
import { openLocalDatabase } from "../core/localDatabase";
import { hostHttpFetch } from "./hostHttpFetch";
import { syncOnce, type SyncConnection } from "./syncOnce";

const hosts: BridgeHost[] = [];
const servers: SyncServer[] = [];

afterEach(async () => {
  for (const host of hosts.splice(0)) await host.close();
  for (const s of servers.splice(0)) await s.close();
});

async function server(): Promise<SyncServer> {
  const started = await startSyncServer();
  servers.push(started);
  return started;
}

interface Device {
  host: BridgeHost;
  log: ChangeLog;
  sync(): Promise<{ pushed: number; pulled: number }>;
}

/** A device's log and sync exchange over its own bridge, without the store above them. */
async function device(syncServer: SyncServer): Promise<Device> {
  const host = startBridge();
  hosts.push(host);
  const log = await openLocalDatabase(host.invoke);
  const connection: SyncConnection = { url: syncServer.url, token: syncServer.newToken() };
  const clock = createHlcClock(`device-${hosts.length}`);
  return {
    host,
    log,
    sync: () => syncOnce(log, connection, hostHttpFetch(host.invoke), clock),
  };
}

/** Stored stamps, counted in the database rather than read into memory. */
async function stored(d: Device): Promise<number> {
  const row = await d.host.invoke("db_first", {
    sql: "SELECT count(*) AS n FROM changes WHERE synced = 1",
    params: [],
  });
  return (row as { n: number }).n;
}

/**
 * Peaks of a fresh device's host and of the server (restarted, so its peak is the
 * pull's alone) while the device pulls the whole account; checks it got all of it.
 */
async function pullFresh(syncServer: SyncServer, expected: number) {
  await syncServer.restart();
  const fresh = await device(syncServer);
  expect((await fresh.sync()).pulled).toBe(expected);
  expect(await stored(fresh)).toBe(expected);
  return { fresh, host: peakMemoryKiB(fresh.host.pid), server: syncServer.peakMemoryKiB() };
}

/** Memory held for a pull several times as large grows far less than the pull. */
const grewLittle = (small: number, large: number) => expect(large / small).toBeLessThan(1.5);

describe("a fresh device pulling a large account", () => {
  it("takes 70 pages of 1 MB each, and everything again after a full resync", async () => {
    const syncServer = await server();
    const writer = await device(syncServer);
    const at = Date.now();
    const pages: Change[] = Array.from({ length: 70 }, (_, i) => ({
      entity: "page",
      id: `page-${i}`,
      field: "content",
      value: String(i).padEnd(1_000_000, "x"),
      hlc: formatHlc(at, i, "writer"),
    }));
    const push = async (some: Change[]) => {
      await writer.log.append(some);
      expect((await writer.sync()).pushed).toBe(some.length);
    };
    await push(pages.slice(0, 20));
    const small = await pullFresh(syncServer, 20);
    await push(pages.slice(20));
    const large = await pullFresh(syncServer, 70);
    // The device's host holds a page at a time, never the account.
    grewLittle(small.host, large.host);

    const { fresh } = large;
    for (const page of pages) {
      const row = await fresh.host.invoke("db_first", {
        sql: "SELECT value_json FROM changes WHERE hlc = ?",
        params: [page.hlc],
      });
      expect(row).toEqual({ value_json: JSON.stringify(page.value) });
    }

    // A full resync sends everything and pulls the whole account again.
    await fresh.log.resetSync();
    expect(await fresh.sync()).toEqual({ pushed: 70, pulled: 70 });
    expect(await stored(fresh)).toBe(70);
  }, 300_000);

  it("takes an account of 1,000,000 small changes", async () => {
    const syncServer = await server();
    const batch = 500;
    const at = Date.now() - 1000;
    const stamp = (n: number) => formatHlc(at + Math.floor(n / 10_000), n % 10_000, "seed");
    // Pushed straight to the server, each request with the cursor of the one before, so
    // its answer holds just what it pushed.
    let cursor: number | null = null;
    const seed = async (from: number, to: number) => {
      for (let first = from; first < to; first += batch) {
        const changes = Array.from({ length: batch }, (_, k) => {
          const n = first + k;
          const id = `task-${n % 10_000}`;
          return { entity: "task", id, field: "title", value: `title ${n}`, hlc: stamp(n) };
        });
        const response = await fetch(`${syncServer.url}/sync`, {
          method: "POST",
          headers: {
            "content-type": "application/json",
            Authorization: `Bearer ${syncServer.token}`,
          },
          body: JSON.stringify({ cursor, changes }),
        });
        expect(response.status).toBe(200);
        ({ cursor } = (await response.json()) as { cursor: number });
      }
    };

    await seed(0, 100_000);
    const small = await pullFresh(syncServer, 100_000);
    await seed(100_000, 1_000_000);
    const large = await pullFresh(syncServer, 1_000_000);
    // Both sides hold a page at a time, never the account.
    grewLittle(small.host, large.host);
    grewLittle(small.server, large.server);
  }, 600_000);
});
