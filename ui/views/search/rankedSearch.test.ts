import { describe, expect, it } from "vitest";
import { seededRandom } from "../../domain/testing/random";
import { RankedSearch } from "./rankedSearch";

interface Note {
  id: string;
  title: string;
  body: string;
}

const WORDS = ["call", "car", "cart", "carton", "plan", "plant", "plumber", "tax", "taxi", "a"];

function notes(count: number): Note[] {
  const random = seededRandom(16);
  const phrase = (length: number) =>
    Array.from({ length }, () => random.pick(WORDS)).join(random.chance(0.2) ? ", " : " ");
  return Array.from({ length: count }, (_, i) => ({
    id: `n${i}`,
    title: phrase(1 + random.int(4)),
    body: random.chance(0.5) ? phrase(random.int(12)) : "",
  }));
}

function index(): RankedSearch<Note> {
  const search = new RankedSearch<Note>({
    fields: ["title", "body"],
    prefix: (term, position, terms) => position === terms.length - 1 && term.length > 1,
    boost: { title: 3 },
  });
  search.addAll(notes(400));
  return search;
}

/** Ids with scores rounded, ordered by score then id, so that ties compare alike. */
const ordered = (hits: { id: unknown; score: number }[]) =>
  hits
    .map(({ id, score }) => `${score.toFixed(9)} ${String(id)}`)
    .sort()
    .reverse();

describe("RankedSearch", () => {
  it.each([
    "call",
    "ca",
    "car",
    "c",
    "plan ta",
    "Plumber, CAR",
    "tax taxi",
    "call call",
    "a ca",
    "carto",
    "nothing",
    "  ",
  ])("ranks %j as MiniSearch's own search does", (query) => {
    const search = index();
    const ranked = [...search.ranked(query)];
    // MiniSearch multiplies each score by the number of query words the document matched.
    const expected = search
      .search(query)
      .map(({ id, score, queryTerms }) => ({ id, score: score / queryTerms.length }));
    expect(ordered(ranked)).toEqual(ordered(expected));
    const scores = ranked.map((hit) => hit.score);
    expect(scores).toEqual(scores.toSorted((a, b) => b - a));
  });

  it("follows discards and replacements made after a search", async () => {
    const search = index();
    const before = [...search.ranked("plumber")].map((hit) => hit.id as string);
    search.discard(before[0]);
    search.replace({ id: before[1], title: "carton", body: "" });
    const after = [...search.ranked("plumber")].map((hit) => hit.id);
    expect(after.toSorted()).toEqual(before.slice(2).toSorted());
    expect([...search.ranked("carton")].map((hit) => hit.id)).toContain(before[1]);
    // Discarded documents count in how common a word is until they are vacuumed.
    await search.vacuum();
    expect(ordered([...search.ranked("car")])).toEqual(
      ordered(search.search("car").map(({ id, score }) => ({ id, score }))),
    );
  });
});
