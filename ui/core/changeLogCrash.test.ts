// The host killed (SIGKILL) while the change log writes: every write it acknowledged
// is there afterwards, every write is whole or absent, and the database is sound.
// Through the real bridge on a database file that outlives each kill.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { startBridge } from "../../tests/support/bridgeHost";
import { seededRandom } from "../domain/testing/random";
import type { Change } from "./change";
import { openChangeLog } from "./changeLog";
import { DatabaseClient } from "./dbClient";
import { formatHlc } from "./hlc";

const dir = mkdtempSync(join(tmpdir(), "tallyfern-crash-"));
const dbPath = join(dir, "tallyfern.db");
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const BATCH = 40;
const random = seededRandom(7);
let next = 0;

function batch(): Change[] {
  return Array.from({ length: BATCH }, () => {
    const n = next++;
    return { entity: "task", id: `t${n % 97}`, field: "title", value: `title ${n}`, hlc: stamp(n) };
  });
}
const stamp = (n: number) => formatHlc(1_700_000_000_000 + Math.floor(n / 1000), n % 1000, "crash");

interface Written {
  stamps: string[];
  appended: boolean;
  marked: boolean;
}

/**
 * Appends batches and marks each one synced once the next is stored, until the host is
 * killed: after `killAfterMs`, or within a few milliseconds of sending a write.
 */
async function writeUntilKilled(nearCommit: boolean): Promise<Written[]> {
  const host = startBridge(dbPath);
  const log = await openChangeLog(new DatabaseClient(host.invoke));
  const written: Written[] = [];
  const kill = () => {
    try {
      process.kill(host.pid, "SIGKILL");
    } catch {
      // already gone
    }
  };
  const writesBeforeKill = nearCommit ? 1 + random.int(12) : Infinity;
  if (!nearCommit) setTimeout(kill, 5 + random.int(60));
  try {
    for (let round = 0; ; round++) {
      const entry: Written = { stamps: [], appended: false, marked: false };
      const changes = batch();
      entry.stamps = changes.map((c) => c.hlc);
      written.push(entry);
      const previous = written.at(-2);
      const appending = log.append(changes).then(() => (entry.appended = true));
      const marking = previous?.appended
        ? log.markSynced(previous.stamps).then(() => (previous.marked = true))
        : Promise.resolve();
      if (round === writesBeforeKill) setTimeout(kill, random.int(4));
      await Promise.all([appending, marking]);
    }
  } catch {
    // the host is gone: what it acknowledged before is what counts
  }
  await host.close();
  return written;
}

describe("the change log when its host is killed mid-write", () => {
  it("keeps every acknowledged write, and each write whole or not at all", async () => {
    let acknowledged = 0;
    for (let kill = 0; kill < 60; kill++) {
      const written = await writeUntilKilled(kill % 3 === 2);
      const host = startBridge(dbPath);
      try {
        expect(
          await host.invoke("db_first", { sql: "PRAGMA integrity_check", params: [] }),
        ).toEqual({ integrity_check: "ok" });
        for (const { stamps, appended, marked } of written) {
          const rows = (await host.invoke("db_all", {
            sql: `SELECT synced FROM changes WHERE hlc IN (${stamps.map(() => "?").join(", ")})`,
            params: stamps,
          })) as { synced: number }[];
          if (appended) acknowledged += 1;
          expect([0, BATCH]).toContain(rows.length);
          if (appended) expect(rows).toHaveLength(BATCH);
          const synced = new Set(rows.map((r) => r.synced));
          expect(synced.size).toBeLessThanOrEqual(1);
          if (marked) expect([...synced]).toEqual([1]);
        }
      } finally {
        await host.close();
      }
    }
    // The kills landed while writes were under way, not only before the first.
    expect(acknowledged).toBeGreaterThan(60);
  }, 300_000);
});
