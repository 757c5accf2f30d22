import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { Change } from "../core/change";
import { openChangeLog, type ChangeLog } from "../core/changeLog";
import { DatabaseClient } from "../core/dbClient";
import { createHlcClock, formatHlc } from "../core/hlc";
import { transportOf, typedInvoker, type HostInvoker } from "../core/hostInvoker";
import { createDomainService, type DomainService } from "./domainService";
import type { StateLog } from "./stateCache";
import { NOW, sequentialIds } from "./testing/domainFixture";
import { stateOf } from "./testing/states";

let host: BridgeHost;
let log: ChangeLog;
let reads: number;
let domain: DomainService;
/** The host fails the next command of this name with this message. */
let failNext: { cmd: string; message: string } | null;

const flakyInvoke = (invoke: HostInvoker): HostInvoker => {
  const send = transportOf(invoke);
  return typedInvoker((cmd, args) => {
    if (failNext?.cmd === cmd) {
      const { message } = failNext;
      failNext = null;
      return Promise.reject(message);
    }
    return send(cmd, args);
  });
};

beforeEach(async () => {
  host = startBridge();
  failNext = null;
  log = await openChangeLog(new DatabaseClient(flakyInvoke(host.invoke)));
  reads = 0;
  // The real log, with its reads counted: a rebuild or a catch-up is one read.
  const counted: StateLog = {
    ...log,
    readAfter: (from, onPage) => {
      reads += 1;
      return log.readAfter(from, onPage);
    },
  };
  const clock = createHlcClock("device", () => NOW.getTime());
  domain = createDomainService({ log: counted, clock, newId: sequentialIds(), now: () => NOW });
});
afterEach(() => host.close());

let remoteMs = 1_600_000_000_000;
/** A change from another device, older than anything this device writes. */
const remote = (id: string, title: string): Change => ({
  entity: "task",
  id,
  field: "title",
  value: title,
  hlc: formatHlc(remoteMs++, 0, "other"),
});

const newTask = (title: string) =>
  domain.addTask({ title, projectId: null, priority: 4, due: null });

const titles = async () => [...(await domain.state()).tasks.values()].map((task) => task.title);

/** The cache must always agree with a fresh rebuild of the whole log. */
async function expectSameAsRebuild() {
  expect(await domain.state()).toEqual(stateOf(await log.all()));
}

describe("DomainService state cache", () => {
  it("returns the very same state while nothing changes, reading the log once", async () => {
    await log.append([remote("r1", "from afar")]);
    const first = await domain.state();
    expect(await domain.state()).toBe(first);
    expect(first.tasks.get("r1")?.title).toBe("from afar");
    expect(reads).toBe(1);
  });

  it("folds a local edit into the cache without reading the log again", async () => {
    const before = await domain.state();
    await newTask("one");
    await newTask("two");
    const after = await domain.state();
    expect(after).not.toBe(before);
    expect(await titles()).toEqual(["one", "two"]);
    expect(reads).toBe(1);
    await expectSameAsRebuild();
  });

  it("rebuilds after two appends overlapped, holding both", async () => {
    await domain.state();
    await Promise.all([newTask("one"), newTask("two"), domain.append([remote("r1", "three")])]);
    expect((await titles()).sort()).toEqual(["one", "three", "two"]);
    expect(reads).toBe(2);
    await expectSameAsRebuild();
  });

  it("rebuilds after changes were appended to the log behind its back", async () => {
    await domain.state();
    await log.append([remote("r1", "pulled")]);
    expect(await titles()).toEqual(["pulled"]);
    // and when such an append lands while a local one is on its way
    const local = newTask("local");
    await log.append([remote("r2", "pulled too")]);
    await local;
    expect((await titles()).sort()).toEqual(["local", "pulled", "pulled too"]);
    expect(reads).toBe(3);
    await expectSameAsRebuild();
  });

  it("keeps nothing of a failed append, and folds again afterwards", async () => {
    await newTask("kept");
    const bad = [remote("r1", "lost"), { ...remote("r2", "no stamp"), hlc: "" }];
    await expect(domain.append(bad)).rejects.toThrow(new Error("Change is missing an hlc"));
    expect(await titles()).toEqual(["kept"]);
    expect(reads).toBe(2);
    await newTask("later");
    expect(await titles()).toEqual(["kept", "later"]);
    expect(reads).toBe(2);
  });

  it("passes a host failure through unchanged and keeps none of the batch", async () => {
    await domain.state();
    failNext = { cmd: "db_transaction", message: "SQL error: disk I/O error" };
    await expect(newTask("lost")).rejects.toThrow(new Error("SQL error: disk I/O error"));
    await expect(log.all()).resolves.toEqual([]);
    expect(await titles()).toEqual([]);
  });

  it("gives each change of an operation its own, increasing stamp", async () => {
    await Promise.all([newTask("a"), newTask("b")]);
    const stamps = (await log.all()).map((change) => change.hlc);
    expect(new Set(stamps).size).toBe(14);
    expect([...stamps].sort()).toEqual(stamps);
  });
});
