import { describe, expect, it } from "vitest";
import { formatHlc } from "../core/hlc";
import type { EntityKind } from "../core/change";
import { Materializer, type SavedKind } from "./materializer";
import {
  decodeSnapshot,
  encodeSnapshot,
  SNAPSHOT_FORMAT,
  type SnapshotPlace,
} from "./stateSnapshot";
import { seededRandom } from "./testing/random";
import { canonical, randomChange } from "./testing/randomChanges";

const PLACE: SnapshotPlace = {
  position: { row: 7, stamp: "1700000000000-0000-a", rewrites: 0 },
  skipped: 2,
  greatest: "1700000000009-0003-b",
};
const pause = () => Promise.resolve();

const folded = (changes: readonly unknown[]) => {
  const materializer = new Materializer();
  materializer.add(changes);
  return materializer;
};

async function roundTrip(materializer: Materializer) {
  const snapshot = await decodeSnapshot(await encodeSnapshot(materializer, PLACE, pause));
  if (snapshot === null) throw new Error("the snapshot was not read back");
  return snapshot;
}

describe("state snapshot", () => {
  it.each(Array.from({ length: 40 }, (_, i) => [2000 + i]))(
    "state from a snapshot and the later changes equals a full rebuild (seed %i)",
    async (seed) => {
      const random = seededRandom(seed);
      const log = Array.from({ length: 60 + random.int(300) }, () => randomChange(random));
      const expected = canonical(folded(log).state());
      const cut = random.int(log.length + 1);
      const snapshot = await roundTrip(folded(log.slice(0, cut)));
      // Later changes arrive in any order, some of them twice, some already folded.
      const later = random.shuffled(log.slice(cut));
      const again = log.slice(Math.max(0, cut - random.int(10)), cut + random.int(10));
      snapshot.materializer.add([...later, ...again]);
      expect(canonical(snapshot.materializer.state())).toEqual(expected);
    },
  );

  it("keeps the place it was saved at", async () => {
    const { materializer, ...place } = await roundTrip(new Materializer());
    expect(place).toEqual(PLACE);
    expect(canonical(materializer.state())).toEqual(canonical(new Materializer().state()));
  });

  it("keeps a value a later change of the same stamp must beat, and fields without a record yet", async () => {
    const stamp = formatHlc(1_700_000_000_000, 0, "a");
    const snapshot = await roundTrip(
      folded([
        { entity: "task", id: "t1", field: "title", value: "B", hlc: stamp },
        { entity: "task", id: "t2", field: "priority", value: 1, hlc: stamp },
        { entity: "task", id: "t3", field: "title", value: "gone", hlc: stamp },
        { entity: "task", id: "t3", field: "deleted", value: true, hlc: stamp },
      ]),
    );
    snapshot.materializer.add([
      { entity: "task", id: "t1", field: "title", value: "A", hlc: stamp },
      { entity: "task", id: "t2", field: "title", value: "Now", hlc: formatHlc(1, 0, "a") },
      { entity: "task", id: "t3", field: "deleted", value: false, hlc: formatHlc(9e12, 0, "a") },
    ]);
    const { tasks } = snapshot.materializer.state();
    expect(tasks.get("t1")?.title).toBe("B");
    expect(tasks.get("t2")).toMatchObject({ title: "Now", priority: 1 });
    expect(tasks.get("t3")?.deleted).toBe(true);
  });

  it("encodes a large state in parts, pausing between them", async () => {
    const changes = Array.from({ length: 12_000 }, (_, i) => ({
      entity: "task",
      id: `t${i}`,
      field: "title",
      value: `Task ${i}`,
      hlc: formatHlc(1_700_000_000_000 + i, 0, i % 2 ? "a" : "b"),
    }));
    let pauses = 0;
    const parts = await encodeSnapshot(folded(changes), PLACE, async () => {
      pauses += 1;
    });
    expect(parts.length).toBe(4);
    expect(pauses).toBe(3);
    expect((await decodeSnapshot(parts))?.materializer.state().tasks.size).toBe(12_000);
  });

  it("reads back a state of many parts of several kinds as it was folded", async () => {
    const random = seededRandom(77);
    const changes = Array.from({ length: 40_000 }, (_, i) => {
      const kind = random.pick(["task", "task", "task", "page", "project"] as const);
      const field = random.pick(kind === "page" ? ["title", "order"] : ["deleted", "order"]);
      const value =
        field === "order" ? random.int(9) : field === "deleted" ? random.chance(0.1) : "T";
      const named = kind === "project" ? "name" : "title";
      const id = `${kind}-${random.int(13_000)}`;
      const hlc = formatHlc(
        1_700_000_000_000 + random.int(1e6),
        random.int(3),
        random.pick(["a", "b"]),
      );
      return [
        { entity: kind, id, field: named, value: `${id} ${i}`, hlc },
        { entity: kind, id, field, value, hlc },
      ];
    }).flat();
    const materializer = folded(changes);
    const parts = await encodeSnapshot(materializer, PLACE, pause);
    expect(parts.length).toBeGreaterThan(4);
    const snapshot = await decodeSnapshot(parts);
    expect(canonical(snapshot!.materializer.state())).toEqual(canonical(materializer.state()));
  });

  const damaged: [string, (parts: string[]) => string[]][] = [
    ["nothing at all", () => []],
    [
      "another format",
      ([header, ...rest]) => [
        header!.replace(`"format":${SNAPSHOT_FORMAT}`, '"format":0'),
        ...rest,
      ],
    ],
    [
      "a changed header",
      ([header, ...rest]) => [header!.replace('"skipped":2', '"skipped":3'), ...rest],
    ],
    [
      "a header of other kinds or fields",
      ([header, ...rest]) => [header!.replace("task:title", "task:name"), ...rest],
    ],
    ["a header that is not JSON", ([header, ...rest]) => [header!.slice(1), ...rest]],
    [
      "a changed character in a part",
      ([header, body]) => {
        const at = body!.length >> 1;
        return [
          header!,
          body!.slice(0, at) + (body![at] === "A" ? "B" : "A") + body!.slice(at + 1),
        ];
      },
    ],
    ["a part missing", ([header]) => [header!]],
    ["a part too many", (parts) => [...parts, "[]"]],
    ["parts out of order", ([header, ...rest]) => [header!, ...rest.reverse()]],
  ];

  it.each(damaged)("gives nothing for %s", async (_, damage) => {
    const changes = Array.from({ length: 6_000 }, (_, i) => ({
      entity: "task",
      id: `t${i}`,
      field: "title",
      value: "Kept",
      hlc: formatHlc(1_700_000_000_000 + i, 0, "a"),
    }));
    const parts = await encodeSnapshot(folded(changes), PLACE, pause);
    expect(await decodeSnapshot(parts)).not.toBeNull();
    expect(await decodeSnapshot(damage(parts))).toBeNull();
  });

  it("puts back nothing that folding would refuse", () => {
    const title = (value: unknown, at = { ms: 1_700_000_000_000, counter: 0, node: 0 }) => ({
      title: { values: [value as string], ms: [at.ms], counters: [at.counter], nodes: [at.node] },
    });
    const run = (fields: SavedKind["fields"], kind: EntityKind = "task", gone: number[] = []) => ({
      kind,
      ids: ["t1"],
      gone,
      fields,
    });
    const cases: [SavedKind, string[]][] = [
      [run(title("")), ["a"]],
      [run(title("A", { ms: 2.5, counter: 0, node: 0 })), ["a"]],
      [run(title("A", { ms: 1, counter: 10_000, node: 0 })), ["a"]],
      [run(title("A", { ms: 1, counter: 0, node: 1 })), ["a"]],
      [run(title("A")), [""]],
      [run({}, "pagelink", [0]), ["a"]],
      [run({ bogus: title(1).title }), ["a"]],
      [{ ...run(title("A")), ids: ["t1", "t1"] }, ["a"]],
    ];
    for (const [saved, nodes] of cases)
      expect(new Materializer().restore(saved, nodes)).toBe(false);
    const materializer = new Materializer();
    const valid = run(title("A"));
    expect(materializer.restore(valid, ["a"])).toBe(true);
    expect(materializer.restore(valid, ["a"])).toBe(false);
    expect(materializer.state().tasks.get("t1")?.title).toBe("A");
  });
});
