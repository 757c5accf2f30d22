import { describe, expect, it } from "vitest";
import type { State } from "./entities";
import { Materializer } from "./materializer";
import { seededRandom, type Random } from "./testing/random";
import { canonical, randomChange } from "./testing/randomChanges";

function foldInChunks(changes: readonly unknown[], random: Random): State {
  const materializer = new Materializer();
  for (let start = 0; start < changes.length;) {
    const end = start + 1 + random.int(12);
    materializer.add(changes.slice(start, end));
    if (random.chance(0.5)) materializer.state();
    start = end;
  }
  return materializer.state();
}

describe("convergence", () => {
  it.each(Array.from({ length: 40 }, (_, i) => [1000 + i]))(
    "any order and chunking of the same changes gives the same state (seed %i)",
    (seed) => {
      const random = seededRandom(seed);
      const changes = Array.from({ length: 80 + random.int(200) }, () => randomChange(random));
      const reference = new Materializer();
      reference.add(changes);
      const expected = canonical(reference.state());
      const records = Object.values(expected).reduce((sum, list) => sum + list.length, 0);
      expect(records).toBeGreaterThan(5);

      for (let round = 0; round < 12; round++) {
        const shuffled = random.shuffled(changes);
        // A duplicated delivery must not matter either.
        const delivered = random.chance(0.3) ? [...shuffled, ...shuffled.slice(0, 20)] : shuffled;
        expect(canonical(foldInChunks(delivered, random))).toEqual(expected);
      }
    },
  );
});
