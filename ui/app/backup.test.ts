// Backup and restore through the real host code: the same state and change set
// after a round trip, newer edits kept, a second restore that adds nothing,
// and damaged files refused with nothing written.
import { afterEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { Change } from "../core/change";
import { openChangeLog, type ChangeLog } from "../core/changeLog";
import { DatabaseClient } from "../core/dbClient";
import { seedChanges, stamper, stateOf, T0 } from "../domain/testing/states";
import { BACKUP_MESSAGES, readBackup, restoreBackup, writeBackup } from "./backup";

const hosts: BridgeHost[] = [];
afterEach(async () => {
  for (const host of hosts.splice(0)) await host.close();
});

async function emptyDatabase(): Promise<{ log: ChangeLog; db: DatabaseClient }> {
  const host = startBridge();
  hosts.push(host);
  const db = new DatabaseClient(host.invoke);
  return { log: await openChangeLog(db), db };
}

const emptyLog = async () => (await emptyDatabase()).log;

const seed = {
  projects: [{ id: "home", name: "Home" }],
  tasks: [
    { id: "t1", title: "buy milk", projectId: "home", createdAt: "2025-01-01T00:00:00.000Z" },
    { id: "t2", title: "call mom", createdAt: "2025-01-01T00:00:00.000Z", deleted: true },
  ],
  pages: [{ id: "p1", title: "Notes", projectId: null, createdAt: "2025-01-01T00:00:00.000Z" }],
};

const received: string[] = [];
const into = (log: ChangeLog) => ({ log, receive: (hlc: string) => received.push(hlc) });
const byStamp = (changes: Change[]) => [...changes].sort((a, b) => (a.hlc < b.hlc ? -1 : 1));

async function gzip(text: string): Promise<Uint8Array> {
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The damaged files start from a good backup of the seed, written from a log that only reads.
const seedLog = {
  all: async () => seedChanges(seed),
  getMeta: async () => null,
} as unknown as ChangeLog;
const good = await writeBackup(seedLog);
const lines = new TextDecoder()
  .decode(
    new Uint8Array(
      await new Response(
        new Blob([good as BlobPart]).stream().pipeThrough(new DecompressionStream("gzip")),
      ).arrayBuffer(),
    ),
  )
  .trimEnd()
  .split("\n");
const flipped = Uint8Array.from(good);
flipped[Math.floor(flipped.length / 2)] ^= 0xff;

const backupOf = (changes: Change[]) =>
  writeBackup({ all: async () => changes, getMeta: async () => null } as unknown as ChangeLog);

describe("backup and restore", () => {
  it("restores into an empty database the same changes and state, and a second time adds nothing", async () => {
    const source = await emptyLog();
    await source.append(seedChanges(seed));
    await source.setMeta("serverUrl", "https://sync.example.org");
    await source.setMeta("cursor", "42");
    const bytes = await writeBackup(source);

    const target = await emptyLog();
    received.length = 0;
    expect(await restoreBackup(bytes, into(target))).toBe(seedChanges(seed).length);
    expect(byStamp(await target.all())).toEqual(byStamp(await source.all()));
    expect(stateOf(await target.all())).toEqual(stateOf(await source.all()));
    // The clock hears the greatest stamp, which puts it past every restored one.
    expect(received).toEqual([byStamp(await source.all()).at(-1)!.hlc]);
    expect(await target.getMeta("serverUrl")).toBe("https://sync.example.org");
    expect(await target.getMeta("cursor")).toBeNull();

    expect(await restoreBackup(bytes, into(target))).toBe(0);
    expect((await target.all()).length).toBe(seedChanges(seed).length);
  });

  it("keeps newer edits made after the backup", async () => {
    const log = await emptyLog();
    await log.append(seedChanges(seed));
    const bytes = await writeBackup(log);
    const later = stamper("other", T0 + 1_000_000);
    await log.append([
      { entity: "task", id: "t1", field: "title", value: "buy oat milk", hlc: later() },
    ]);

    expect(await restoreBackup(bytes, into(log))).toBe(0);
    expect(stateOf(await log.all()).tasks.get("t1")?.title).toBe("buy oat milk");
  });

  it("an older backup restored elsewhere does not undo what that database changed later", async () => {
    const first = await emptyLog();
    await first.append(seedChanges(seed));
    const bytes = await writeBackup(first);
    const second = await emptyLog();
    await second.append(seedChanges(seed));
    const later = stamper("second", T0 + 1_000_000);
    await second.append([
      { entity: "task", id: "t1", field: "title", value: "renamed", hlc: later() },
    ]);
    await restoreBackup(bytes, into(second));
    expect(stateOf(await second.all()).tasks.get("t1")?.title).toBe("renamed");
  });

  describe("a backup of more changes than the host is sent at once", () => {
    const stamp = stamper("long");
    const many: Change[] = Array.from({ length: 12_000 }, (_, i) => ({
      entity: "task",
      id: `t${i % 1000}`,
      field: "title",
      value: `title ${i}`,
      hlc: stamp(),
    }));

    it("restores every change in file order; of a stamp given twice the first is kept", async () => {
      const { log } = await emptyDatabase();
      const bytes = await backupOf([...many, { ...many[0]!, value: "a later copy" }]);
      expect(await restoreBackup(bytes, into(log))).toBe(many.length);
      expect(await log.all()).toEqual(many);
    });

    it("writes nothing and keeps nothing aside when the damage is near the end", async () => {
      const { log, db } = await emptyDatabase();
      const bad = { ...many[0]!, hlc: "x" };
      await expect(restoreBackup(await backupOf([...many, bad]), into(log))).rejects.toThrow(
        BACKUP_MESSAGES.damaged,
      );
      expect(await log.count()).toBe(0);
      expect(await db.getAllAsync("SELECT name FROM sqlite_temp_master")).toEqual([]);
      // The log takes the next restore as if nothing had happened.
      expect(await restoreBackup(await backupOf(many), into(log))).toBe(many.length);
    });
  });

  describe("refuses damaged files and writes nothing", () => {
    it.each([
      ["an empty file", () => new Uint8Array(0), BACKUP_MESSAGES.notBackup],
      ["a text file", () => new TextEncoder().encode("hello"), BACKUP_MESSAGES.notBackup],
      ["gzip of something else", () => gzip('{"a":1}\n'), BACKUP_MESSAGES.notBackup],
      [
        "cut short in the compressed bytes",
        () => good.slice(0, good.length - 20),
        BACKUP_MESSAGES.damaged,
      ],
      ["one flipped byte", () => flipped, BACKUP_MESSAGES.damaged],
      [
        "cut at a line, no closing line",
        () => gzip(lines.slice(0, -2).join("\n")),
        BACKUP_MESSAGES.damaged,
      ],
      [
        "a line missing before the closing line",
        () => gzip([...lines.slice(0, 2), ...lines.slice(3)].join("\n")),
        BACKUP_MESSAGES.damaged,
      ],
      [
        "a change with a bad stamp",
        () =>
          gzip(
            [
              lines[0],
              '{"hlc":"x","entity":"task","id":"t","field":"title","value":"a"}',
              '{"end":true,"changes":1,"meta":0}',
            ].join("\n"),
          ),
        BACKUP_MESSAGES.damaged,
      ],
      [
        "a newer version",
        () =>
          gzip(
            [
              JSON.stringify({ format: "tallyfern-backup", version: 2 }),
              '{"end":true,"changes":0,"meta":0}',
            ].join("\n"),
          ),
        BACKUP_MESSAGES.newer,
      ],
    ])("%s", async (_name, make, message) => {
      const bytes = await make();
      await expect(readBackup(bytes)).rejects.toThrow(message);
      const target = await emptyLog();
      await expect(restoreBackup(bytes, into(target))).rejects.toThrow(message);
      expect(await target.all()).toEqual([]);
    });
  });
});
