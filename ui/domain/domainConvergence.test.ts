// Three devices make random edits and exchange their logs in random orders and
// pieces; once everything is delivered they must show one state and hold every
// change that any of them accepted.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { Change } from "../core/change";
import { createHlcClock, isValidHlc, type HlcClock } from "../core/hlc";
import { openLocalDatabase } from "../core/localDatabase";
import type { DueValue } from "../dates/types";
import { createDomainService, type DomainService } from "./domainService";
import type { State } from "./entities";
import { memoryChangeLog, type MemoryChangeLog } from "./testing/memoryChangeLog";
import { seededRandom, type Random } from "./testing/random";
import { stateOf } from "./testing/states";

interface Device {
  log: MemoryChangeLog;
  clock: HlcClock;
  domain: DomainService;
  /** Every change of a local batch whose append succeeded. */
  accepted: Change[];
}

function makeDevice(name: string, log: MemoryChangeLog, random: Random): Device {
  // Wall clocks that drift apart and sometimes step back.
  let wall = Date.parse("2025-01-15T10:00:00Z") + random.int(5000);
  const now = () => {
    wall += random.int(40) - 5;
    return wall;
  };
  const clock = createHlcClock(name, now);
  const accepted: Change[] = [];
  let nextId = 1;
  const recording: MemoryChangeLog = {
    ...log,
    append: async (changes) => {
      await log.append(changes);
      accepted.push(...changes);
    },
  };
  const domain = createDomainService({
    log: recording,
    clock,
    newId: () => `${name}-${nextId++}`,
    now: () => new Date(now()),
  });
  return { log, clock, domain, accepted };
}

const TITLES = ["Plan", " Call ", "", "Read"];
const NAMES = ["Home", "Work", "Errands", " ", "n".repeat(121)];
const COLORS = [null, "red", "teal", "pink"];
const DUES: (DueValue | null)[] = [
  null,
  { date: "2025-01-16", time: null, recurrence: null },
  { date: "2025-01-15", time: "09:00", endTime: "09:30", recurrence: null },
  {
    date: "2025-01-14",
    time: null,
    recurrence: { unit: "day", interval: 1, fromCompletion: false },
  },
];

type Operation = (domain: DomainService, state: State, random: Random) => Promise<unknown>;

/** Mostly ids the device knows, some it does not. */
const anyId = (random: Random, map: ReadonlyMap<string, unknown>) =>
  random.chance(0.1) || map.size === 0 ? "ghost" : random.pick([...map.keys()]);
const maybeId = (random: Random, map: ReadonlyMap<string, unknown>) =>
  random.chance(0.3) || map.size === 0 ? null : anyId(random, map);

const addTask: Operation = (d, s, r) =>
  d.addTask({
    title: r.pick(TITLES),
    projectId: maybeId(r, s.projects),
    sectionId: r.chance(0.3) ? anyId(r, s.sections) : undefined,
    priority: r.pick([1, 2, 3, 4] as const),
    due: r.pick(DUES),
  });
const addProject: Operation = (d, s, r) =>
  d.addProject(r.pick(NAMES), maybeId(r, s.projects), {
    color: r.pick(COLORS),
    ...(r.chance(0.5) ? { beforeId: maybeId(r, s.projects) } : {}),
  });
const addSection: Operation = (d, s, r) => d.addSection(anyId(r, s.projects), r.pick(NAMES));
const addPage: Operation = (d, s, r) =>
  d.addPage(maybeId(r, s.projects), r.pick(TITLES), { parentId: maybeId(r, s.pages) });

// Additions weigh more, so that the edits find something to work on.
const OPERATIONS: Operation[] = [
  ...[addTask, addTask, addTask, addProject, addProject, addSection, addPage, addPage],
  (d, s, r) => d.completeTask(anyId(r, s.tasks), r.pick(["2025-01-15", "2025-01-16"])),
  (d, s, r) => d.uncompleteTask(anyId(r, s.tasks)),
  (d, s, r) =>
    d.editTask(anyId(r, s.tasks), {
      ...(r.chance(0.5) ? { title: r.pick(TITLES) } : {}),
      ...(r.chance(0.4) ? { projectId: maybeId(r, s.projects) } : {}),
      ...(r.chance(0.3) ? { sectionId: maybeId(r, s.sections) } : {}),
      ...(r.chance(0.4) ? { priority: r.pick([0, 1, 3, 4]) } : {}),
      ...(r.chance(0.4) ? { due: r.pick(DUES) } : {}),
    }),
  (d, s, r) => d.deleteTask(anyId(r, s.tasks)),
  (d, s, r) =>
    d.updateProject(anyId(r, s.projects), { name: r.pick(NAMES), color: r.pick(COLORS) }),
  (d, s, r) => d.moveProject(anyId(r, s.projects), maybeId(r, s.projects)),
  (d, s, r) => d.placeProject(anyId(r, s.projects), maybeId(r, s.projects), maybeId(r, s.projects)),
  (d, s, r) => d.renameProject(anyId(r, s.projects), r.pick(NAMES)),
  (d, s, r) => d.setProjectFavorite(anyId(r, s.projects), r.chance(0.5)),
  (d, s, r) => d.setProjectArchived(anyId(r, s.projects), r.chance(0.3)),
  (d, s, r) => (r.chance(0.3) ? d.deleteProject(anyId(r, s.projects)) : Promise.resolve()),
  (d, s, r) => d.renameSection(anyId(r, s.sections), r.pick(NAMES)),
  (d, s, r) => d.deleteSection(anyId(r, s.sections)),
  (d, s, r) => d.addPage(maybeId(r, s.projects), r.pick(TITLES), { parentId: maybeId(r, s.pages) }),
  (d, s, r) =>
    d.updatePage(anyId(r, s.pages), { title: r.pick(TITLES), icon: r.pick([null, "*"]) }),
  (d, s, r) => d.movePage(anyId(r, s.pages), maybeId(r, s.pages), maybeId(r, s.pages)),
  (d, s, r) => d.setPageHome(anyId(r, s.pages), maybeId(r, s.projects)),
  (d, s, r) => d.linkPage(anyId(r, s.pages), anyId(r, s.projects)),
  (d, s, r) => d.unlinkPage(anyId(r, s.pages), anyId(r, s.projects)),
  (d, s, r) => (r.chance(0.3) ? d.deletePage(anyId(r, s.pages)) : Promise.resolve()),
];

/** One random operation; refusals are fine, but only with a plain message. */
async function act(device: Device, random: Random): Promise<void> {
  const state = await device.domain.state();
  try {
    await random.pick(OPERATIONS)(device.domain, state, random);
  } catch (error) {
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toBeInstanceOf(TypeError);
    expect(error).not.toBeInstanceOf(RangeError);
  }
}

/** As sync does: the receiver's clock moves past what it receives, and the changes go straight into its log. */
async function deliver(from: Device, to: Device, random: Random, whole: boolean): Promise<void> {
  let changes = random.shuffled(await from.log.all());
  if (!whole) changes = changes.slice(0, random.int(changes.length + 1));
  const stamps = changes.map((change) => change.hlc).filter(isValidHlc);
  if (stamps.length > 0) to.clock.receive(stamps.reduce((a, b) => (a > b ? a : b)));
  await to.log.append(changes);
}

/** Comparable regardless of the order in which records were built. */
function normalized(state: State) {
  return Object.fromEntries(
    Object.entries(state).map(([kind, map]: [string, ReadonlyMap<string, unknown>]) => [
      kind,
      [...map.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)),
    ]),
  );
}

async function simulate(devices: Device[], random: Random, steps: number): Promise<void> {
  for (let step = 0; step < steps; step++) {
    const device = random.pick(devices);
    const roll = random.next();
    if (roll < 0.7) await act(device, random);
    // two operations of one device in flight at once
    else if (roll < 0.8) await Promise.all([act(device, random), act(device, random)]);
    // a sync that lands while a local edit is on its way
    else if (roll < 0.9) {
      const from = random.pick(devices);
      await Promise.all([act(device, random), deliver(from, device, random, false)]);
    } else await deliver(device, random.pick(devices), random, random.chance(0.5));
    // the cache never drifts from what the log holds
    const cached = normalized(await device.domain.state());
    expect(cached).toEqual(normalized(stateOf(await device.log.all())));
  }
  for (let round = 0; round < 2; round++) {
    for (const from of devices) for (const to of devices) await deliver(from, to, random, true);
  }

  const logs = await Promise.all(devices.map((device) => device.log.all()));
  const stampsOf = (changes: readonly Change[]) => new Set(changes.map((change) => change.hlc));
  const accepted = devices.flatMap((device) => [...stampsOf(device.accepted)]);
  // the run did real work, not only refusals
  expect(accepted.length).toBeGreaterThan(steps / 2);
  for (const log of logs) {
    expect(stampsOf(log)).toEqual(stampsOf(logs[0]));
    expect([...stampsOf(log)]).toEqual(expect.arrayContaining(accepted));
  }
  const expected = normalized(stateOf(logs[0]));
  for (const device of devices) expect(normalized(await device.domain.state())).toEqual(expected);
}

describe("three devices converge", () => {
  it.each(Array.from({ length: 12 }, (_, i) => 1001 + i))(
    "with in-memory logs, seed %i",
    async (seed) => {
      const random = seededRandom(seed);
      const devices = ["node-a", "node-b", "node-c"].map((name) =>
        makeDevice(name, memoryChangeLog(), random),
      );
      await simulate(devices, random, 400);
    },
  );

  describe("with the real change log", () => {
    let hosts: BridgeHost[];
    beforeAll(() => {
      hosts = [startBridge(), startBridge(), startBridge()];
    });
    afterAll(() => Promise.all(hosts.map((host) => host.close())));

    it("seed 7", async () => {
      const random = seededRandom(7);
      const devices = await Promise.all(
        ["node-a", "node-b", "node-c"].map(async (name, i) =>
          makeDevice(name, await openLocalDatabase(hosts[i].invoke), random),
        ),
      );
      await simulate(devices, random, 300);
    }, 30_000); // three real bridges: seconds on a busy machine
  });
});
